// The names of built-in AutoLISP functions that are marked on the page, and
// the rendering of a finished word.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/palette.h"
#include "highlight/token.h"
#include "text/options.h"

namespace lspcolor {

/// The 178 names in their stored order, duplicates included. Two entries are
/// not lower case on purpose: "BOOLe" and "atoms-family(*" (which no word can
/// ever equal, since words hold no "-", "(" or "*").
std::span<const std::string_view> KeywordNames();

/// No name is shorter: a keyword's markup is shared by at least this many
/// bytes of the word.
inline constexpr std::size_t kShortestKeyword = 2;

/// The stored list plus a hash index over it, so a lookup costs one hash and
/// a compare of three integers instead of a scan. The index answers exactly
/// what a scan of `entries` would.
struct KeywordTable {
  static constexpr std::size_t kSlotCount = 512;  // power of two, well above 178
  static constexpr std::size_t kLongestKey = 16;  // the longest text a Key holds (< 32, see lengthsByFirstByte)

  /// A text of at most kLongestKey bytes as the index holds it: its length
  /// and its bytes, zero-padded to 16, in two words. Equal keys mean equal
  /// texts.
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
  // OR-ed into every byte of a word and of the names before they are
  // compared: 0 for the exact comparison; 0x20 in each byte for any letter
  // case, which makes ASCII letters lower case and leaves every other byte
  // a name holds as it is (a word's "_" becomes 0x7F, which no name holds).
  std::uint64_t fold = 0;
};

/// Appends every name of KeywordNames() to `table`, in order, for words
/// compared as `letterCase` says. Does not clear the table first.
void LoadKeywords(KeywordTable& table, KeywordCase letterCase = KeywordCase::exact);

namespace detail {

inline std::uint64_t Load8(const char* from) {
  std::uint64_t word;
  std::memcpy(&word, from, sizeof word);
  return word;
}

// Keeps the first `count` (0 to 8) bytes of a word loaded from memory.
inline std::uint64_t FirstBytes(std::uint64_t word, std::size_t count) {
  if (count >= 8) return word;
  if constexpr (std::endian::native == std::endian::little) {
    return word & ((std::uint64_t{1} << (8 * count)) - 1);
  } else {
    return count == 0 ? 0 : word & ~(~std::uint64_t{0} >> (8 * count));
  }
}

// The key of a text of at most kLongestKey bytes that has at least
// kLongestKey readable bytes from its start: its bytes, each OR-ed with
// `fold`, zero-padded to 16, as two words; two loads, masked, and no copy.
inline KeywordTable::Key KeyOfReadable(std::string_view text, std::uint64_t fold) {
  const std::size_t n = text.size();
  return {FirstBytes(Load8(text.data()) | fold, n), FirstBytes(Load8(text.data() + 8) | fold, n > 8 ? n - 8 : 0),
          n};
}

// The same key for any text of at most kLongestKey bytes, read from a copy.
inline KeywordTable::Key KeyOf(std::string_view text, std::uint64_t fold) {
  char padded[KeywordTable::kLongestKey] = {};
  std::memcpy(padded, text.data(), text.size());
  return KeyOfReadable({padded, text.size()}, fold);
}

inline std::size_t SlotOf(const KeywordTable::Key& key) {
  const std::uint64_t mixed = (key.head * 0x9E3779B97F4A7C15u) ^ (key.tail * 0xC2B2AE3D27D4EB4Fu) ^
                              (key.length * 0x165667B19E3779F9u);
  return static_cast<std::size_t>(mixed >> 55) & (KeywordTable::kSlotCount - 1);  // top 9 bits
}

inline std::size_t NextSlot(std::size_t slot) { return (slot + 1) & (KeywordTable::kSlotCount - 1); }

// Whether `word` may be an entry at all: not too long, and some entry of
// its length starts with its first byte.
inline bool MayBeKeyword(const KeywordTable& table, std::string_view word) {
  if (word.empty() || word.size() > table.longestEntry) return false;
  return (table.lengthsByFirstByte[static_cast<unsigned char>(word[0])] >> word.size() & 1) != 0;
}

inline bool IndexHolds(const KeywordTable& table, const KeywordTable::Key& key) {
  for (std::size_t slot = SlotOf(key); table.slots[slot].length != 0; slot = NextSlot(slot)) {
    if (table.slots[slot] == key) return true;
  }
  return false;
}

}  // namespace detail

/// True when `word` equals some entry: byte for byte (case matters, no
/// prefix matching), or ignoring letter case in a table loaded for any
/// case.
inline bool IsKeyword(const KeywordTable& table, std::string_view word) {
  return detail::MayBeKeyword(table, word) && detail::IndexHolds(table, detail::KeyOf(word, table.fold));
}

/// IsKeyword for a word that stands in a text ending at `textEnd`, whose
/// bytes after the word may be read: the highlighter asks it of every word
/// of a line, so it is inline and reads the word without copying it (always
/// inline: clang left it a call in the module, whose calls spill every live
/// value).
[[gnu::always_inline]] inline bool IsKeywordIn(const KeywordTable& table, std::string_view word, const char* textEnd) {
  if (!detail::MayBeKeyword(table, word)) return false;
  const bool readable = textEnd - word.data() >= static_cast<std::ptrdiff_t>(KeywordTable::kLongestKey);
  return detail::IndexHolds(table, readable ? detail::KeyOfReadable(word, table.fold)
                                            : detail::KeyOf(word, table.fold));
}

/// The markup around a keyword: bold, then blue.
inline constexpr Fragment kKeywordOpen = Fragment{}.Append("<B>").Append(OpenFont(ColorBlue));
inline constexpr Fragment kKeywordClose = Fragment{}.Append(CloseFont()).Append("</B>");

/// Reports `word` to `sink` (sink.h) as a keyword when it is one, as a
/// word of `kind` otherwise.
template <typename Sink>
void WriteWord(std::string_view word, const KeywordTable& table, Sink& sink, TokenKind kind) {
  if (IsKeyword(table, word)) {
    sink.Keyword(word);
  } else {
    sink.Word(kind, word);
  }
}

/// Appends `word` to `out`: as bold blue keyword markup when it is a
/// keyword, unchanged otherwise.
void AppendWord(std::string_view word, const KeywordTable& table, std::string& out);

/// Appends the finished `word` to `out` as AppendWord does. Leaves `word`
/// empty and `inWord` off.
void FlushWord(std::string_view& word, bool& inWord, const KeywordTable& table, std::string& out);

}  // namespace lspcolor
