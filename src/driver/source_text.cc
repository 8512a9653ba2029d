#include "driver/source_text.h"

#include <cstring>

namespace lspcolor {

SourceText MakeSourceText(std::string_view bytes) {
  if (bytes.empty()) return SourceText{};  // memchr may not be given a null pointer, even for nothing
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    bytes = bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
  }
  return SourceText{bytes, 0};
}

std::string_view CutNextLine(SourceText& text) {
  const char* start = text.bytes.data() + text.next;
  const std::size_t left = text.bytes.size() - text.next;
  const void* lineFeed = std::memchr(start, '\n', left);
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
