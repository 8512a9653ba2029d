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

namespace {

// The length of the valid sequence at `at` (its lead byte at least 0x80),
// or 0. The range of the second byte rules out overlong forms, surrogates
// and code points past U+10FFFF.
std::size_t MultiByteLength(const unsigned char* at, const unsigned char* end) {
  const unsigned char lead = *at;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - at) < length || at[1] < low || at[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((at[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  return *at < 0x80 ? 1 : MultiByteLength(at, at + text.size());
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
