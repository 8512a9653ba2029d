// The sink that makes tokens of what the highlighter does: each byte gets
// the kind of the innermost font that the page's markup puts it in, and
// neighbours of one kind are merged, as the page shows them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "highlight/font_stack.h"
#include "highlight/token.h"

namespace lspcolor {

/// Gathers the tokens of a text, line by line: the highlighter reports each
/// line's bytes, the caller each line end (LineEnd) and the text's end
/// (Finish), and takes the finished tokens out of `tokens` as it likes.
struct TokenSink {
  std::vector<Token> tokens;                // finished, in order
  Token pending{0, 0, TokenKind::lineEnd};  // being lengthened; none while its length is 0
  std::size_t next = 0;                     // offset of the next byte in the text
  FontStack fonts;

  std::size_t Size() const { return tokens.size(); }
  TokenKind Innermost() const { return fonts.Innermost(); }

  /// `length` more bytes (at least 1) of `kind`.
  void Add(TokenKind kind, std::size_t length) {
    if (kind != pending.kind) {
      if (pending.length != 0) tokens.push_back(pending);
      pending = {next, 0, kind};
    }
    pending.length += length;
    next += length;
  }

  void Copy(std::string_view text) {
    if (!text.empty()) Add(Innermost(), text.size());
  }
  void CopyByte(char) { Add(Innermost(), 1); }
  void Escape(std::string_view text) { Copy(text); }
  void Entity(char) { Add(Innermost(), 1); }
  void Open(TokenKind kind) { fonts.Push(kind); }
  void CloseFont() { fonts.Pop(); }
  void CloseComment() { CloseFont(); }
  void Operator(char) { Add(TokenKind::operatorSign, 1); }
  void Hash() { Add(TokenKind::hash, 1); }
  void Keyword(std::string_view word) { Add(TokenKind::keyword, word.size()); }
  void Number(std::string_view digits) { Add(TokenKind::number, digits.size()); }
  void StringOpenQuote() {
    Open(TokenKind::string);
    Add(TokenKind::string, 1);
  }
  void StringCloseQuote() {
    Add(Innermost(), 1);
    CloseFont();
  }
  void Flush() {}
  struct RunChunk {};  // nothing gathered: a run reports to the sink itself
  TokenSink& StartRun(std::string_view, RunChunk&) { return *this; }

  /// The line end of `length` bytes at offset `at`: a token of its own.
  void LineEnd(std::size_t at, std::size_t length) {
    Finish();
    tokens.push_back({at, length, TokenKind::lineEnd});
    next = at + length;
  }

  /// Ends the token being lengthened.
  void Finish() {
    if (pending.length != 0) tokens.push_back(pending);
    pending = {next, 0, TokenKind::lineEnd};
  }
};

}  // namespace lspcolor
