// The tokens' renderer of the classic reading's kind events (sink.h): each
// byte gets the kind the event gives it, which is the page's colour of it,
// and neighbours of one kind are merged, as the page shows them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <cstring>
#include "highlight/token.h"

namespace lspcolor {

/// Gathers the tokens of a text, line by line: the highlighter reports each
/// line's bytes, the caller each line end (LineEnd) and the text's end
/// (Finish), and takes the finished tokens out of `tokens` as it likes.
struct TokenSink {
  std::vector<Token> tokens;                // finished, in order
  Token pending{0, 0, TokenKind::lineEnd};  // being lengthened; none while its length is 0
  std::size_t next = 0;                     // offset of the next byte in the text

  std::size_t Size() const { return tokens.size(); }

  /// `length` more bytes (at least 1) of `kind`.
  void Add(TokenKind kind, std::size_t length) {
    if (kind != pending.kind) {
      if (pending.length != 0) tokens.push_back(pending);
      pending = {next, 0, kind};
    }
    pending.length += length;
    next += length;
  }

  void Word(TokenKind kind, std::string_view text) {
    if (!text.empty()) Add(kind, text.size());
  }
  void Text(TokenKind kind, std::string_view text) { Word(kind, text); }
  void Byte(TokenKind kind, char) { Add(kind, 1); }
  // A string's text is cut only where it may end.
  const char* FindStop(const char*, const char* from, const char* end) const {
    const void* const quote = std::memchr(from, '"', static_cast<std::size_t>(end - from));
    return quote == nullptr ? end : static_cast<const char*>(quote);
  }
  void Passed(TokenKind kind, std::string_view text) { Word(kind, text); }
  void Open(TokenKind) {}
  void Close(TokenKind) {}
  void Operator(char) { Add(TokenKind::operatorSign, 1); }
  void Hash() { Add(TokenKind::hash, 1); }
  void Keyword(std::string_view word) { Add(TokenKind::keyword, word.size()); }
  void Number(std::string_view digits) { Add(TokenKind::number, digits.size()); }
  void StringOpenQuote() { Add(TokenKind::string, 1); }
  void StringCloseQuote(TokenKind kind) { Add(kind, 1); }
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
