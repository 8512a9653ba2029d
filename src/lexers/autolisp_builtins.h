// The built-in functions of the autolisp reading: the names of
// autolisp_builtins.txt (embedded at build time), indexed at compile time,
// and the prefixes of the extension functions, all in any letter case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lspcolor_autolisp_builtins.h"

namespace lspcolor {

namespace detail {

constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
  return table;
}

inline constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

// An ASCII letter in lower case; every other byte as it is.
constexpr unsigned char FoldAscii(char c) { return kFold[static_cast<unsigned char>(c)]; }

// A name's hash from its length and three of its bytes, in any letter
// case: a few steps for any length, and few enough names alike in all four
// that a probe seldom goes past its first slot. Not empty.
constexpr std::uint32_t FoldedHash(std::string_view text) {
  const std::size_t size = text.size();
  std::uint32_t hash = static_cast<std::uint32_t>(size);
  hash = hash * 0x10001u + FoldAscii(text[0]);
  hash = hash * 0x1003Fu + FoldAscii(text[size / 2]);
  hash = hash * 0x100EFu + FoldAscii(text[size - 1]);
  return (hash * 0x9E3779B1u) >> 7;
}

constexpr bool IsSameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace detail

// The bit of a name's length in BuiltinIndex::lengthsByFirst.
constexpr std::size_t LengthBit(std::size_t length) { return length < 63 ? length : 63; }

/// The names of a list (a name a line; lines that start with ";" and
/// empty lines say nothing), by their hash, probed linearly. Each slot
/// holds where its name stands in the list, not a pointer, so the index is
/// read-only data that needs no relocation.
struct BuiltinIndex {
  static constexpr std::size_t kSlotCount = 1024;  // a power of two, at least twice the names
  struct Slot {
    std::uint32_t hash = 0;    // FoldedHash of the name, compared first
    std::uint16_t offset = 0;  // of the name in the list
    std::uint8_t length = 0;   // 0: an empty slot
  };
  std::array<Slot, kSlotCount> slots{};
  // By a name's first byte, bit n for the lengths n it comes in (63 for
  // 63 and longer): most symbols are no name, and this says so before
  // any hashing.
  std::array<std::uint64_t, 256> lengthsByFirst{};
  std::size_t count = 0;
  std::size_t longest = 0;
  bool valid = true;  // false: a name is not lower case, holds a blank, comes twice or does not fit
};

constexpr BuiltinIndex MakeBuiltinIndex(std::string_view list) {
  BuiltinIndex index;
  // Plain loops and indices throughout: a sanitizer's checks inside the
  // library's searches would keep this from being a constant expression.
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = at;
    while (end < list.size() && list[end] != '\n') ++end;
    std::string_view name = list.substr(at, end - at);
    const std::size_t offset = at;
    at = end + 1;
    if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
    if (name.empty() || name[0] == ';') continue;
    for (char c : name) {
      if (detail::FoldAscii(c) != static_cast<unsigned char>(c) || c == ' ' || c == '\t') index.valid = false;
    }
    if (offset > 0xFFFF || name.size() > 0xFF) {
      index.valid = false;
      continue;
    }
    const std::uint32_t hash = detail::FoldedHash(name);
    std::size_t slot = hash & (BuiltinIndex::kSlotCount - 1);
    while (index.slots[slot].length != 0) {
      const BuiltinIndex::Slot& taken = index.slots[slot];
      if (detail::IsSameName(list.substr(taken.offset, taken.length), name)) index.valid = false;
      slot = (slot + 1) & (BuiltinIndex::kSlotCount - 1);
    }
    index.slots[slot] = {hash, static_cast<std::uint16_t>(offset), static_cast<std::uint8_t>(name.size())};
    index.lengthsByFirst[static_cast<unsigned char>(name[0])] |= std::uint64_t{1} << LengthBit(name.size());
    ++index.count;
    if (name.size() > index.longest) index.longest = name.size();
  }
  if (index.count * 2 > BuiltinIndex::kSlotCount) index.valid = false;
  return index;
}

inline constexpr BuiltinIndex kAutolispBuiltins = MakeBuiltinIndex(kAutolispBuiltinList);
static_assert(kAutolispBuiltins.valid, "autolisp_builtins.txt: each name once, in lower case, and no more than the index holds");

/// The prefixes of the extension functions: every symbol that starts with
/// one, and has more after it, is built in (the ActiveX bridge makes
/// vla-<method>, vla-get-<property> and vla-put-<property> for any name).
inline constexpr std::array<std::string_view, 4> kBuiltinPrefixes = {"vl-", "vla-", "vlax-", "vlr-"};

/// Whether `symbol`, in any ASCII letter case, is a built-in function.
constexpr bool IsAutolispBuiltin(std::string_view symbol) {
  if (symbol.size() > 3 && detail::FoldAscii(symbol[0]) == 'v' && detail::FoldAscii(symbol[1]) == 'l') {
    for (std::string_view prefix : kBuiltinPrefixes) {
      if (symbol.size() <= prefix.size()) continue;
      bool matches = true;
      for (std::size_t i = 2; i < prefix.size() && matches; ++i) matches = detail::FoldAscii(symbol[i]) == prefix[i];
      if (matches) return true;
    }
  }
  if (symbol.empty() || symbol.size() > kAutolispBuiltins.longest) return false;
  if (((kAutolispBuiltins.lengthsByFirst[detail::FoldAscii(symbol[0])] >> LengthBit(symbol.size())) & 1) == 0) {
    return false;
  }
  const std::uint32_t hash = detail::FoldedHash(symbol);
  std::size_t slot = hash & (BuiltinIndex::kSlotCount - 1);
  while (kAutolispBuiltins.slots[slot].length != 0) {
    const BuiltinIndex::Slot& entry = kAutolispBuiltins.slots[slot];
    if (entry.hash == hash && entry.length == symbol.size()) {
      const char* const name = kAutolispBuiltinList.data() + entry.offset;
      bool same = true;
      for (std::size_t i = 0; i < symbol.size() && same; ++i) same = detail::FoldAscii(symbol[i]) == static_cast<unsigned char>(name[i]);
      if (same) return true;
    }
    slot = (slot + 1) & (BuiltinIndex::kSlotCount - 1);
  }
  return false;
}

}  // namespace lspcolor
