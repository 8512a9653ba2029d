#include "driver/charset.h"

#include <cstdint>
#include <cstring>

namespace lspcolor {

bool IsCharsetLabel(std::string_view label) {
  constexpr std::size_t kLongestLabel = 40;
  if (label.empty() || label.size() > kLongestLabel) return false;
  for (char c : label) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_' || c == '.' || c == ':';
    if (!allowed) return false;
  }
  return true;
}

bool IsCharsetSetting(std::string_view value) {
  return value.empty() || value == kCharsetAuto || IsCharsetLabel(value);
}

bool IsValidUtf8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
    // Most text is ASCII: eight bytes at a time while no high bit is set.
    if (end - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        at += 8;
        continue;
      }
    }
    if (*at < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = MultiByteLength(at, end);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string_view DeclaredCharset(std::string_view charset, std::string_view text) {
  if (charset != kCharsetAuto) return charset;
  return IsValidUtf8(text) ? std::string_view("utf-8") : std::string_view();
}

}  // namespace lspcolor
