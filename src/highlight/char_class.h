// The class of a byte, which picks the rule that handles it.
#pragma once

#include <array>
#include <string_view>

namespace lspcolor {

/// Every byte falls in exactly one class, by its value alone.
enum class CharClass : unsigned char { WordChar, Digit, Operator, Quote, Hash, Semicolon, Other };

namespace detail {

constexpr std::array<CharClass, 256> MakeClassTable() {
  std::array<CharClass, 256> table{};
  table.fill(CharClass::Other);
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = CharClass::WordChar;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = CharClass::WordChar;
  table['_'] = CharClass::WordChar;
  for (int c = '0'; c <= '9'; ++c) table[c] = CharClass::Digit;
  for (unsigned char c : std::string_view("&()*+-<=>^")) table[c] = CharClass::Operator;
  table['"'] = CharClass::Quote;
  table['#'] = CharClass::Hash;
  table[';'] = CharClass::Semicolon;
  return table;
}

constexpr std::array<bool, 256> MakeNumberTailTable() {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("0123456789ABCDEFabcdefxX")) table[c] = true;
  return table;
}

inline constexpr std::array<CharClass, 256> kClassOf = MakeClassTable();
inline constexpr std::array<bool, 256> kKeepsNumberOpen = MakeNumberTailTable();

}  // namespace detail

/// The class of byte `c`.
constexpr CharClass ClassOf(char c) { return detail::kClassOf[static_cast<unsigned char>(c)]; }

/// Whether `c` keeps number markup open: hex digits and "x"/"X".
constexpr bool KeepsNumberOpen(char c) { return detail::kKeepsNumberOpen[static_cast<unsigned char>(c)]; }

}  // namespace lspcolor
