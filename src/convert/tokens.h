// The page's classification as data: the tokens of a text.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/options.h"
#include "text/source_text.h"
#include "highlight/line_highlighter.h"
#include "highlight/token.h"
#include "highlight/token_sink.h"
#include "lexers/autolisp_lexer.h"
#include "lexers/dcl_lexer.h"

namespace lspcolor {

/// The most tokens a text can have: one a byte.
inline std::size_t MostTokens(std::string_view text) { return MakeSourceText(text).bytes.size(); }

/// A lexer's tokens of `text` (`lexLine(line, state, emit)` from a State):
/// each as the lexer reports it, neighbours not merged, and each line end
/// a token of its own. The autolisp reading's (ForEachToken with that
/// syntax) are each a whole symbol, number, parenthesis (with its depth),
/// quote, run of blanks, part of a string or escape, or a comment's part of
/// a line; the dcl reading's are alike, a brace a parenthesis.
template <typename State, typename LexLine, typename Add>
void ForEachLexedToken(std::string_view text, LexLine&& lexLine, Add&& add) {
  SourceText source = MakeSourceText(text);
  State state;
  const char* const base = source.bytes.data();
  while (HasMoreLines(source)) {
    const std::size_t lineStart = source.next;
    const std::string_view line = CutNextLine(source);
    lexLine(line, state, [&](TokenKind kind, std::string_view bytes, std::uint32_t depth) {
      add(Token{static_cast<std::size_t>(bytes.data() - base), bytes.size(), kind, depth});
    });
    const std::size_t lineEnd = lineStart + line.size();
    if (source.next > lineEnd) add(Token{lineEnd, source.next - lineEnd, TokenKind::lineEnd, 0});
  }
}

/// The autolisp reading's tokens of `text`.
template <typename Add>
void ForEachAutolispToken(std::string_view text, Add&& add) {
  ForEachLexedToken<AutolispState>(
      text, [](auto line, auto& state, auto&& emit) { LexAutolispLine(line, state, emit); }, add);
}

/// Calls `add(token)` for each token of `text` (as MakeSourceText cuts it) with
/// `options`: in the classic reading (the others below), in order, covering every byte exactly once, each of the kind
/// the page colours its bytes as. Adjacent bytes of one kind on one line are
/// merged into one token, so no two neighbours on a line share a kind. Each
/// line feed, with a carriage return right before it, is a token of its own
/// (lineEnd), and no other token crosses a line end. The kinds come from
/// the line highlighter itself, whose rules and runs report to a token
/// sink what they would write (token_sink.h): each byte the kind of the
/// innermost font it stands in, so they are the page's colours; no token
/// starts inside a well-formed UTF-8 character, as no markup stands in
/// one. Besides the keyword table it allocates one block of tokens, handed
/// on whenever it fills (long lines go in parts).
template <typename Add>
void ForEachToken(std::string_view text, const Options& options, Add&& add) {
  switch (options.syntax) {
    case Syntax::autolisp:
      ForEachAutolispToken(text, add);
      return;
    case Syntax::dcl:
      ForEachLexedToken<DclState>(text, [](auto line, auto& state, auto&& emit) { LexDclLine(line, state, emit); },
                                  add);
      return;
    case Syntax::classic: break;
  }
  constexpr std::size_t kPartEnough = 512;  // tokens: a block that stays in the cache
  KeywordTable keywords;
  LoadKeywords(keywords, options.keywordCase);
  SourceText source = MakeSourceText(text);
  HighlightState state;
  state.blockComments = options.blockComments;
  TokenSink sink;
  sink.tokens.reserve(kPartEnough + kMostPastEnough);
  auto handOn = [&] {
    for (const Token& token : sink.tokens) add(token);
    sink.tokens.clear();
  };
  while (HasMoreLines(source)) {
    const std::size_t lineStart = source.next;
    const std::string_view line = CutNextLine(source);
    std::size_t position = 0;
    while ((position = HighlightLinePart(line, position, state, keywords, sink, kPartEnough)) < line.size()) {
      handOn();
    }
    FinishLine(state, keywords, sink);
    const std::size_t lineEnd = lineStart + line.size();
    // Never merged: each line end is a token of its own.
    if (source.next > lineEnd) sink.LineEnd(lineEnd, source.next - lineEnd);
    if (sink.Size() >= kPartEnough) handOn();
  }
  sink.Finish();
  handOn();
}

/// The tokens of ForEachToken as a list. May throw std::bad_alloc.
inline std::vector<Token> TokensOf(std::string_view text, const Options& options) {
  std::vector<Token> tokens;
  ForEachToken(text, options, [&tokens](const Token& token) { tokens.push_back(token); });
  return tokens;
}

}  // namespace lspcolor
