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

/// A fast run's markup, gathered in `chunk` and appended to `out` in
/// blocks; `line` is the line the run reads, which short copies may read
/// past their end. The chunk lives apart, so that this small value stays in
/// registers: the bytes stored in the chunk could otherwise be what it
/// holds, for all the compiler knows, and it would be read again after each.
struct MarkupRun {
  std::string& out;
  std::string_view line;
  MarkupChunk& chunk;

  std::size_t Size() const { return out.size() + chunk.used; }
  void Copy(std::string_view text) { PutFromLine(chunk, text, line, out); }
  void CopyByte(char c) {
    if (chunk.used > MarkupChunk::kRoom) lspcolor::Flush(chunk, out);
    chunk.bytes[chunk.used++] = c;
  }
  // Long: goes past the chunk, straight to `out`.
  void Escape(std::string_view text) {
    lspcolor::Flush(chunk, out);
    AppendEscaped(out, text);
  }
  void Entity(char c) { Put(chunk, kEntityMarkup[static_cast<unsigned char>(c)], out); }
  void Open(TokenKind kind) { Put(chunk, OpenMarkupOf(kind), out); }
  void CloseFont() { Put(chunk, kFontClose, out); }
  void CloseComment() { Put(chunk, kCommentClose, out); }
  void Operator(char c) { Put(chunk, kOperatorMarkup[static_cast<unsigned char>(c)], out); }
  void Hash() { Put(chunk, kHashMarkup, out); }
  void Keyword(std::string_view word) {
    Put(chunk, kKeywordOpen, out);
    PutFromLine(chunk, word, line, out);
    Put(chunk, kKeywordClose, out);
  }
  void Number(std::string_view digits) {
    Put(chunk, kNumberOpen, out);
    PutFromLine(chunk, digits, line, out);
    Put(chunk, kFontClose, out);
  }
  void StringOpenQuote() { Put(chunk, kStringOpenQuote, out); }
  void StringCloseQuote() { Put(chunk, kStringCloseQuote, out); }
  void Flush() { lspcolor::Flush(chunk, out); }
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
  MarkupRun StartRun(std::string_view line, MarkupChunk& chunk) { return {out, line, chunk}; }
};

}  // namespace lspcolor
