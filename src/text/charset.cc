/*
 * Decides whether a charset setting is acceptable and what the page then declares for it. Labels
 * are resolved through EncodingOfLabel, so the checks compare encoding names rather than
 * spellings. DeclaredCharset takes a setting as already accepted by IsCharsetSetting and reads the
 * text only for auto.
 */
#include "text/charset.h"

#include <cstdint>
#include <cstring>

#include "text/encoding_labels.h"

namespace lspcolor {

bool IsCharsetAuto(std::string_view value) {
  if (value.size() != kCharsetAuto.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kCharsetAuto[i]) return false;
  }
  return true;
}

bool IsCharsetLabel(std::string_view label) {
  const std::string_view encoding = EncodingOfLabel(label);
  return !encoding.empty() && encoding != "utf-16le" && encoding != "utf-16be" && encoding != "replacement";
}

bool IsUtf8Label(std::string_view label) { return EncodingOfLabel(label) == "utf-8"; }

bool IsCharsetSetting(std::string_view value) {
  return value.empty() || IsCharsetAuto(value) || IsCharsetLabel(value);
}

bool IsValidUtf8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
    // Most text is ASCII: eight bytes at a time while no high bit is set.
    if (end - at >= 8) {
      // Copying into a word reads eight bytes at any alignment; the mask tests the top bit of
      // each, whatever the byte order.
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
    // Stopping at 0 also keeps the loop from staying on the same byte.
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string_view DeclaredCharset(std::string_view charset, std::string_view text) {
  if (!IsCharsetAuto(charset)) return charset;
  return IsValidUtf8(text) ? std::string_view("utf-8") : std::string_view();
}

}  // namespace lspcolor
