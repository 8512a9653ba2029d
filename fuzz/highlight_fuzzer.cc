// Feeds the input, cut into lines as the run cuts it, through one
// highlighter state, and checks what must hold for every input: each line
// reads back exactly, only the highlighter's own markup appears, the state
// stays consistent, and output and state are those of the plain
// one-character-at-a-time reference, markup, tokens and class markup alike; and the
// tokens show as those lines do, in both letter cases of the keywords;
// each with block comments off and on.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "text/source_text.h"
#include "convert/tokens.h"
#include "highlight/class_sink.h"
#include "highlight/keywords.h"
#include "highlight/line_highlighter.h"
#include "highlight/token_sink.h"
#include "support/page_check.h"
#include "support/reference_highlighter.h"
#include "support/state_compare.h"
#include "support/token_check.h"

namespace {

[[noreturn]] void Fail(const char* what, std::size_t lineNumber) {
  std::fprintf(stderr, "line %zu: %s\n", lineNumber, what);
  std::abort();
}

// The lines of `source` through both highlighters and both sinks, with
// block comments as `blockComments` says.
void CheckLines(lspcolor::SourceText source, bool blockComments) {
  using namespace lspcolor;
  HighlightState state, referenceState, tokensState, referenceTokensState;
  for (HighlightState* each : {&state, &referenceState, &tokensState, &referenceTokensState}) {
    each->blockComments = blockComments;
  }
  HighlightState classState = state, referenceClassState = state;
  std::string out, referenceOut, classOut, referenceClassOut;
  TokenSink tokens, referenceTokens;
  ClassSink classes = ClassSinkFor(classOut), referenceClasses = ClassSinkFor(referenceClassOut);
  for (std::size_t lineNumber = 1; HasMoreLines(source); ++lineNumber) {
    const std::size_t lineStart = source.next;
    std::string_view line = CutNextLine(source);
    out.clear();
    HighlightLine(line, state, testing::LoadedKeywords(), out);
    referenceOut.clear();
    testing::ReferenceHighlightLine(line, referenceState, testing::LoadedKeywords(), referenceOut);
    if (out != referenceOut) Fail("output differs from the reference", lineNumber);
    if (!testing::SameState(state, referenceState)) Fail("state differs from the reference", lineNumber);
    HighlightLine(line, tokensState, testing::LoadedKeywords(), tokens);
    testing::ReferenceHighlightLine(line, referenceTokensState, testing::LoadedKeywords(), referenceTokens);
    if (!testing::SameTokens(tokens, referenceTokens)) Fail("tokens differ from the reference", lineNumber);
    if (!testing::SameState(tokensState, state)) Fail("state differs between the sinks", lineNumber);
    classOut.clear();
    referenceClassOut.clear();
    HighlightLine(line, classState, testing::LoadedKeywords(), classes);
    testing::ReferenceHighlightLine(line, referenceClassState, testing::LoadedKeywords(), referenceClasses);
    if (classOut != referenceClassOut) Fail("class markup differs from the reference", lineNumber);
    if (!testing::SameSpans(classes.spans, referenceClasses.spans)) Fail("spans differ from the reference", lineNumber);
    if (!testing::SameState(classState, state)) Fail("state differs between the sinks", lineNumber);
    classes.EndLine();
    referenceClasses.EndLine();
    for (TokenSink* sink : {&tokens, &referenceTokens}) {
      sink->LineEnd(lineStart + line.size(), source.next - lineStart - line.size());
      sink->tokens.clear();
    }

    std::string problem;
    std::string shown = testing::UnmarkLine(out, problem);
    if (!problem.empty()) Fail(problem.c_str(), lineNumber);
    if (shown != line) Fail("line does not read back", lineNumber);

    if (state.inString && state.inComment) Fail("in a string and a comment at once", lineNumber);
    if (state.commentOpen != state.inComment) Fail("comment markup out of step", lineNumber);
    if (state.inWord != !state.word.empty()) Fail("word flag out of step", lineNumber);
    if (state.inWord || state.inComment || state.stringOpening) Fail("state left after line end", lineNumber);
    if (state.inBlockComment && !blockComments) Fail("a block comment with the setting off", lineNumber);
  }
  for (const KeywordCase letterCase : {KeywordCase::exact, KeywordCase::any}) {
    Options options;
    options.keywordCase = letterCase;
    options.blockComments = blockComments;
    const std::string problem = testing::TokensProblem(source.bytes, options, TokensOf(source.bytes, options));
    if (!problem.empty()) Fail(problem.c_str(), 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const lspcolor::SourceText source =
      lspcolor::MakeSourceText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const bool blockComments : {false, true}) CheckLines(source, blockComments);
  return 0;
}
