// The FONT page's renderer of the classic reading's kind events (sink.h):
// one target appends to a string as the per-byte rules go, the other
// gathers a fast run's markup in a chunk (markup_chunk.h) and appends it in
// blocks. Each escapes what it writes: a word's bytes are none of the
// reserved ones, and a string's text is cut at each of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "highlight/char_class.h"
#include "highlight/entities.h"
#include "highlight/keywords.h"
#include "highlight/kind_markup.h"
#include "highlight/markup_chunk.h"
#include "highlight/palette.h"
#include "highlight/token.h"

namespace lspcolor {

/// The opening markup of a number, a string or a comment.
constexpr const Fragment& OpenMarkupOf(TokenKind kind) {
  return kind == TokenKind::number ? kNumberOpen : kind == TokenKind::string ? kStringOpen : kCommentOpen;
}

/// The markup that ends `kind`'s: a comment's its italics too.
constexpr const Fragment& CloseMarkupOf(TokenKind kind) {
  return kind == TokenKind::comment ? kCommentClose : kFontClose;
}

/// A word's bytes go out as they are: none of its classes holds a byte
/// that HTML reserves.
constexpr bool WordClassesHoldNoReserved() {
  for (int c = 0; c < 256; ++c) {
    const CharClass cls = ClassOf(static_cast<char>(c));
    const bool inWord = cls == CharClass::WordChar || cls == CharClass::Digit || cls == CharClass::Other;
    if (inWord && IsReserved(static_cast<char>(c))) return false;
  }
  return true;
}
static_assert(WordClassesHoldNoReserved());

/// A fast run's markup, gathered in a chunk (ChunkOut). The events a code
/// run has most are always inline: clang, building the WebAssembly module,
/// left them calls in the run's loop, around which the module spills every
/// live value (12 to 20% of the time of a conversion of code).
struct MarkupRun {
  ChunkOut to;

  std::size_t Size() const { return to.Size(); }
  [[gnu::always_inline]] void Word(TokenKind, std::string_view text) { to.Text(text); }
  void Text(TokenKind, std::string_view text) { to.Escaped(text); }
  [[gnu::always_inline]] void Byte(TokenKind, char c) {
    if (IsReserved(c)) {
      to.Put(kEntityMarkup[static_cast<unsigned char>(c)]);
    } else {
      to.Byte(c);
    }
  }
  const char* FindStop(const char* readable, const char* from, const char* end) const {
    return FindReserved(readable, from, end);
  }
  void Passed(TokenKind, std::string_view text) { to.Text(text); }
  void Open(TokenKind kind) { to.Put(OpenMarkupOf(kind)); }
  void Close(TokenKind kind) { to.Put(CloseMarkupOf(kind)); }
  void Operator(char c) { to.Put(kOperatorMarkup[static_cast<unsigned char>(c)]); }
  void Hash() { to.Put(kHashMarkup); }
  [[gnu::always_inline]] void Keyword(std::string_view word) {
    to.Put(kKeywordOpen);
    to.Text(word);
    to.Put(kKeywordClose);
  }
  [[gnu::always_inline]] void Number(std::string_view digits) {
    to.Put(kNumberOpen);
    to.Text(digits);
    to.Put(kFontClose);
  }
  void StringOpenQuote() { to.Put(kStringOpenQuote); }
  void StringCloseQuote(TokenKind) { to.Put(kStringCloseQuote); }
  void Flush() { to.Flush(); }
};

/// The page's markup, appended to `out` as it comes.
struct MarkupSink {
  std::string& out;

  std::size_t Size() const { return out.size(); }
  void Word(TokenKind, std::string_view text) { out.append(text); }
  void Text(TokenKind, std::string_view text) { AppendEscaped(out, text); }
  [[gnu::always_inline]] void Byte(TokenKind, char c) {
    if (IsReserved(c)) {
      out.append(EntityFor(c));
    } else {
      out.push_back(c);
    }
  }
  const char* FindStop(const char* readable, const char* from, const char* end) const {
    return FindReserved(readable, from, end);
  }
  void Passed(TokenKind, std::string_view text) { out.append(text); }
  void Open(TokenKind kind) { out.append(OpenMarkupOf(kind).view()); }
  void Close(TokenKind kind) { out.append(CloseMarkupOf(kind).view()); }
  void Operator(char c) { out.append(kOperatorMarkup[static_cast<unsigned char>(c)].view()); }
  void Hash() { out.append(kHashMarkup.view()); }
  void Keyword(std::string_view word) { out.append(kKeywordOpen.view()).append(word).append(kKeywordClose.view()); }
  void Number(std::string_view digits) { out.append(kNumberOpen.view()).append(digits).append(lspcolor::CloseFont()); }
  void StringOpenQuote() { out.append(kStringOpenQuote.view()); }
  void StringCloseQuote(TokenKind) { out.append(kStringCloseQuote.view()); }
  void Flush() {}
  using RunChunk = MarkupChunk;
  MarkupRun StartRun(std::string_view line, MarkupChunk& chunk) { return {{out, line, chunk}}; }
};

}  // namespace lspcolor
