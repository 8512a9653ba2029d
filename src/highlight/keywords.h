// The names of built-in AutoLISP functions that are marked on the page, and
// the rendering of a finished word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lspcolor {

/// The 178 names in their stored order, duplicates included. Two entries are
/// not lower case on purpose: "BOOLe" and "atoms-family(*" (which no word can
/// ever equal, since words hold no "-", "(" or "*").
std::span<const std::string_view> KeywordNames();

/// The stored list plus a hash index over it, so a lookup costs one hash and
/// one compare instead of a scan. The index answers exactly what a scan of
/// `entries` would.
struct KeywordTable {
  static constexpr std::size_t kSlotCount = 512;  // power of two, well above 178

  std::vector<std::string_view> entries;         // stored order, duplicates kept
  std::array<std::uint16_t, kSlotCount> slots{};  // 1 + index into entries; 0 = empty
  std::size_t longestEntry = 0;
};

/// Appends every name of KeywordNames() to `table`, in order. Does not clear
/// the table first.
void LoadKeywords(KeywordTable& table);

/// True when `word` equals some entry byte for byte (case matters, no
/// prefix matching).
bool IsKeyword(const KeywordTable& table, std::string_view word);

/// Appends the finished `word` to `out`: as bold blue keyword markup when it
/// is a keyword, unchanged otherwise. Leaves `word` empty and `inWord` off.
void FlushWord(std::string_view& word, bool& inWord, const KeywordTable& table, std::string& out);

}  // namespace lspcolor
