#include "text/source_text.h"

#include <algorithm>
#include <cstring>

#include "text/scan16.h"

namespace lspcolor {

namespace {

// `bytes` without a final end-of-file mark: the tail of marks, line feeds
// and carriage returns right before a line feed is walked back over, and
// the text ends at the first mark in it.
std::string_view WithoutEndOfFileMark(std::string_view bytes) {
  std::size_t tail = bytes.size();
  while (tail > 0) {
    const char before = bytes[tail - 1];
    const bool lineEnd = before == '\n' || (before == '\r' && tail < bytes.size() && bytes[tail] == '\n');
    if (before != kEndOfFileMark && !lineEnd) break;
    --tail;
  }
  const std::size_t mark = bytes.find(kEndOfFileMark, tail);
  return mark == std::string_view::npos ? bytes : bytes.substr(0, mark);
}

}  // namespace

SourceText MakeSourceText(std::string_view bytes) {
  if (bytes.empty()) return SourceText{};  // memchr may not be given a null pointer, even for nothing
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    bytes = bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
  }
  return SourceText{WithoutEndOfFileMark(bytes), 0};
}

namespace {

// The first line feed in [from, from + size), or null; [readable, from)
// may be read as well. Most lines are short: their first 64 bytes are
// searched here, 16 at a time, where a call to memchr would cost more than
// the search; a longer line goes on with memchr.
const void* FindLineFeed(const char* readable, const char* from, std::size_t size) {
#if defined(LSPCOLOR_SCAN16)
  auto lineFeedsIn16 = [](const char* at) {
    return detail::Bits16(detail::Equal16(detail::Load16(at), detail::Splat16('\n')));
  };
  auto searchTail = [](const char* tail, const char* end) {
    const void* found = std::memchr(tail, '\n', static_cast<std::size_t>(end - tail));
    return found != nullptr ? static_cast<const char*>(found) : end;
  };
  const std::size_t head = std::min<std::size_t>(size, 64);
  const char* const found = detail::FindBy16(readable, from, from + head, lineFeedsIn16, searchTail);
  if (found != from + head) return found;
  from += head;
  size -= head;
#else
  static_cast<void>(readable);
#endif
  return size == 0 ? nullptr : std::memchr(from, '\n', size);
}

}  // namespace

std::string_view CutNextLine(SourceText& text) {
  const char* start = text.bytes.data() + text.next;
  const std::size_t left = text.bytes.size() - text.next;
  const void* lineFeed = FindLineFeed(text.bytes.data(), start, left);
  if (lineFeed == nullptr) {
    text.next = text.bytes.size();
    return {start, left};
  }
  std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start);
  text.next += length + 1;
  if (length > 0 && start[length - 1] == '\r') --length;
  return {start, length};
}

}  // namespace lspcolor
