// The names of built-in AutoLISP functions that are marked on the page, and
// the rendering of a finished word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/palette.h"

namespace lspcolor {

/// The 178 names in their stored order, duplicates included. Two entries are
/// not lower case on purpose: "BOOLe" and "atoms-family(*" (which no word can
/// ever equal, since words hold no "-", "(" or "*").
std::span<const std::string_view> KeywordNames();

/// The stored list plus a hash index over it, so a lookup costs one hash and
/// a compare of three integers instead of a scan. The index answers exactly
/// what a scan of `entries` would.
struct KeywordTable {
  static constexpr std::size_t kSlotCount = 512;  // power of two, well above 178
  static constexpr std::size_t kLongestKey = 16;  // the longest text a Key holds (< 32, see lengthsByFirstByte)

  /// A text of at most kLongestKey bytes as the index holds it: its length
  /// and its bytes in two words. Equal keys mean equal texts.
  struct Key {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::size_t length = 0;  // 0: an empty slot
    friend bool operator==(const Key&, const Key&) = default;
  };

  std::vector<std::string_view> entries;  // stored order, duplicates kept
  std::array<Key, kSlotCount> slots{};    // every distinct entry once
  // Bit n of the value for byte b: some entry of length n starts with b.
  // Most words that are no keyword are turned away by this alone.
  std::array<std::uint32_t, 256> lengthsByFirstByte{};
  std::size_t longestEntry = 0;
};

/// Appends every name of KeywordNames() to `table`, in order. Does not clear
/// the table first.
void LoadKeywords(KeywordTable& table);

namespace detail {

inline std::uint64_t Load(const char* from, std::size_t size) {
  std::uint64_t word = 0;
  std::memcpy(&word, from, size);
  return word;
}

// Two reads that overlap where the text is short cover every byte of it
// without touching a byte past its end; with the length they pin it down.
inline KeywordTable::Key KeyOf(std::string_view text) {
  KeywordTable::Key key;
  key.length = text.size();
  const char* bytes = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    key.head = Load(bytes, 8);
    key.tail = Load(bytes + n - 8, 8);
  } else if (n >= 4) {
    key.head = Load(bytes, 4);
    key.tail = Load(bytes + n - 4, 4);
  } else if (n > 0) {
    key.head = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[n / 2]) << 8 |
               static_cast<unsigned char>(bytes[n - 1]) << 16;
  }
  return key;
}

inline std::size_t SlotOf(const KeywordTable::Key& key) {
  const std::uint64_t mixed = (key.head * 0x9E3779B97F4A7C15u) ^ (key.tail * 0xC2B2AE3D27D4EB4Fu) ^
                              (key.length * 0x165667B19E3779F9u);
  return static_cast<std::size_t>(mixed >> 55) & (KeywordTable::kSlotCount - 1);  // top 9 bits
}

inline std::size_t NextSlot(std::size_t slot) { return (slot + 1) & (KeywordTable::kSlotCount - 1); }

}  // namespace detail

/// True when `word` equals some entry byte for byte (case matters, no
/// prefix matching). Inline: the highlighter asks it of every word.
inline bool IsKeyword(const KeywordTable& table, std::string_view word) {
  if (word.empty() || word.size() > table.longestEntry) return false;
  if ((table.lengthsByFirstByte[static_cast<unsigned char>(word[0])] >> word.size() & 1) == 0) return false;
  const KeywordTable::Key key = detail::KeyOf(word);
  for (std::size_t slot = detail::SlotOf(key); table.slots[slot].length != 0; slot = detail::NextSlot(slot)) {
    if (table.slots[slot] == key) return true;
  }
  return false;
}

/// The markup around a keyword: bold, then blue.
inline constexpr Fragment kKeywordOpen = Fragment{}.Append("<B>").Append(OpenFont(ColorBlue));
inline constexpr Fragment kKeywordClose = Fragment{}.Append(CloseFont()).Append("</B>");

/// Appends `word` to `out`: as bold blue keyword markup when it is a
/// keyword, unchanged otherwise.
void AppendWord(std::string_view word, const KeywordTable& table, std::string& out);

/// Appends the finished `word` to `out` as AppendWord does. Leaves `word`
/// empty and `inWord` off.
void FlushWord(std::string_view& word, bool& inWord, const KeywordTable& table, std::string& out);

}  // namespace lspcolor
