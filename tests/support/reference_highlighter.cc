// The highlighter as its rules read: one step per byte, no runs.
#include "support/reference_highlighter.h"

#include "text/source_text.h"

namespace lspcolor::testing {

void ReferenceHighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords,
                            std::string& out) {
  MarkupSink sink{out};
  ReferenceHighlightLine(line, state, keywords, sink);
}

std::vector<Token> ReferenceTokensOf(std::string_view text, const Options& options) {
  SourceText source = MakeSourceText(text);
  HighlightState state;
  state.blockComments = options.blockComments;
  TokenSink sink;
  while (HasMoreLines(source)) {
    const std::size_t lineStart = source.next;
    const std::string_view line = CutNextLine(source);
    ReferenceHighlightLine(line, state, LoadedKeywords(options.keywordCase), sink);
    const std::size_t lineEnd = lineStart + line.size();
    if (source.next > lineEnd) sink.LineEnd(lineEnd, source.next - lineEnd);
  }
  sink.Finish();
  return sink.tokens;
}

}  // namespace lspcolor::testing
