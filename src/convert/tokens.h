// The page's classification as data: the tokens of a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "convert/line_loop.h"
#include "text/options.h"
#include "text/source_text.h"
#include "highlight/size_bounds.h"
#include "highlight/token.h"
#include "highlight/token_sink.h"

namespace lspcolor {

/// The most tokens a text can have: one a byte.
inline std::size_t MostTokens(std::string_view text) { return MakeSourceText(text).bytes.size(); }

/// A lexer's events as tokens for `add`: each at its offset from `base`,
/// the start of the text.
template <typename Add>
struct TokenEmitter {
  const char* base;
  Add& add;

  void operator()(TokenKind kind, std::string_view bytes, std::uint32_t depth) {
    add(Token{static_cast<std::size_t>(bytes.data() - base), bytes.size(), kind, depth});
  }
};

/// The tokens as a renderer of the line loop (line_loop.h): each line end
/// a token of its own. The classic reading's tokens are gathered in one
/// block (token_sink.h), handed on to `add` whenever it fills; a lexer's
/// go to `add` as they come.
template <typename Add>
struct TokenLines {
  static constexpr std::size_t kPartEnough = 512;  // tokens: a block that stays in the cache

  Add& add;

  TokenSink Target(ClassicEvents, std::string_view) {
    TokenSink sink;
    sink.tokens.reserve(kPartEnough + kMostPastEnough);
    return sink;
  }
  TokenEmitter<Add> Target(KindEvents, std::string_view bytes) { return {bytes.data(), add}; }

  bool Begin() { return true; }
  void StartLine() {}
  bool HandOnPart(TokenSink& sink) {
    HandOn(sink);
    return true;
  }
  bool HandOnPart(TokenEmitter<Add>&) { return true; }  // each token goes on as it comes
  bool EndLine(TokenSink& sink, LineEnd end) {
    // Never merged: each line end is a token of its own.
    if (end.length != 0) sink.LineEnd(end.at, end.length);
    if (sink.Size() >= kPartEnough) HandOn(sink);
    return true;
  }
  bool EndLine(TokenEmitter<Add>&, LineEnd end) {
    if (end.length != 0) add(Token{end.at, end.length, TokenKind::lineEnd, 0});
    return true;
  }
  bool Finish(TokenSink& sink) {
    sink.Finish();
    HandOn(sink);
    return true;
  }
  bool Finish(TokenEmitter<Add>&) { return true; }

 private:
  void HandOn(TokenSink& sink) {
    for (const Token& token : sink.tokens) add(token);
    sink.tokens.clear();
  }
};

/// The autolisp reading's tokens of `text`: each as the lexer reports it,
/// neighbours not merged, and each line end a token of its own: each a
/// whole symbol, number, parenthesis (with its depth), quote, run of
/// blanks, part of a string or escape, or a comment's part of a line.
template <typename Add>
void ForEachAutolispToken(std::string_view text, Add&& add) {
  AutolispReading reading{};
  TokenLines<std::remove_reference_t<Add>> renderer{add};
  RenderLines(text, reading, renderer);
}

/// Calls `add(token)` for each token of `text` (as MakeSourceText cuts it)
/// with `options`, in order, covering every byte exactly once; each line
/// feed, with a carriage return right before it, is a token of its own
/// (lineEnd), and no other token crosses a line end. The autolisp and dcl
/// readings give their lexers' tokens (ForEachAutolispToken; the dcl
/// reading's are alike, a brace a parenthesis). In the classic reading
/// each is of the kind the page colours its bytes as, and adjacent bytes
/// of one kind on one line are merged into one token, so no two
/// neighbours on a line share a kind. Those kinds come from the line
/// highlighter itself, whose rules and runs report to a token sink what
/// they would write (token_sink.h): each byte the kind of the innermost
/// font it stands in, so they are the page's colours; no token starts
/// inside a well-formed UTF-8 character, as no markup stands in one.
/// Besides the keyword table it allocates one block of tokens, handed on
/// whenever it fills (long lines go in parts).
template <typename Add>
void ForEachToken(std::string_view text, const Options& options, Add&& add) {
  WithReading(options, [&](auto& reading) {
    TokenLines<std::remove_reference_t<Add>> renderer{add};
    return RenderLines(text, reading, renderer);
  });
}

/// The tokens of ForEachToken as a list. May throw std::bad_alloc.
inline std::vector<Token> TokensOf(std::string_view text, const Options& options) {
  std::vector<Token> tokens;
  ForEachToken(text, options, [&tokens](const Token& token) { tokens.push_back(token); });
  return tokens;
}

}  // namespace lspcolor
