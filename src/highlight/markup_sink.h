// The sinks that write the page's FONT markup: one appends to a string as
// the per-byte rules go, the other gathers a fast run's markup in a chunk
// (markup_chunk.h) and appends it in blocks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

/// A fast run's markup, gathered in a chunk (ChunkOut). The events a code
/// run has most are always inline: clang, building the WebAssembly module,
/// left them calls in the run's loop, around which the module spills every
/// live value (12 to 20% of the time of a conversion of code).
struct MarkupRun {
  ChunkOut to;

  std::size_t Size() const { return to.Size(); }
  [[gnu::always_inline]] void Copy(std::string_view text) { to.Text(text); }
  void CopyByte(char c) { to.Byte(c); }
  void Escape(std::string_view text) { to.Escaped(text); }
  void Entity(char c) { to.Put(kEntityMarkup[static_cast<unsigned char>(c)]); }
  void Open(TokenKind kind) { to.Put(OpenMarkupOf(kind)); }
  void CloseFont() { to.Put(kFontClose); }
  void CloseComment() { to.Put(kCommentClose); }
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
  void StringCloseQuote() { to.Put(kStringCloseQuote); }
  void Flush() { to.Flush(); }
};

/// The page's markup, appended to `out` as it comes.
struct MarkupSink {
  std::string& out;

  std::size_t Size() const { return out.size(); }
  void Copy(std::string_view text) { out.append(text); }
  void CopyByte(char c) { out.push_back(c); }
  void Escape(std::string_view text) { AppendEscaped(out, text); }
  void Entity(char c) { out.append(EntityFor(c)); }
  void Open(TokenKind kind) { out.append(OpenMarkupOf(kind).view()); }
  void CloseFont() { out.append(lspcolor::CloseFont()); }
  void CloseComment() { out.append(kCommentClose.view()); }
  void Operator(char c) { out.append(kOperatorMarkup[static_cast<unsigned char>(c)].view()); }
  void Hash() { out.append(kHashMarkup.view()); }
  void Keyword(std::string_view word) { out.append(kKeywordOpen.view()).append(word).append(kKeywordClose.view()); }
  void Number(std::string_view digits) { out.append(kNumberOpen.view()).append(digits).append(lspcolor::CloseFont()); }
  void StringOpenQuote() { out.append(kStringOpenQuote.view()); }
  void StringCloseQuote() { out.append(kStringCloseQuote.view()); }
  void Flush() {}
  using RunChunk = MarkupChunk;
  MarkupRun StartRun(std::string_view line, MarkupChunk& chunk) { return {{out, line, chunk}}; }
};

}  // namespace lspcolor
