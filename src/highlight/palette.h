// The sixteen page colours and the two font fragments built from them.
//
// Every font tag on a page comes from OpenFont and CloseFont. Both are
// constexpr so the highlighter can hold its tags as compile-time constants
// and never builds one per character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace lspcolor {

/// Each colour is an HTML hex colour with its own double quotes, so it can
/// stand directly as an attribute value.
inline constexpr std::string_view ColorBlack = "\"#000000\"";
inline constexpr std::string_view ColorBlue = "\"#0000FF\"";
inline constexpr std::string_view ColorAqua = "\"#00FFFF\"";
inline constexpr std::string_view ColorLime = "\"#00FF00\"";
inline constexpr std::string_view ColorFuchsia = "\"#FF00FF\"";
inline constexpr std::string_view ColorRed = "\"#FF0000\"";
inline constexpr std::string_view ColorYellow = "\"#FFFF00\"";
inline constexpr std::string_view ColorWhite = "\"#FFFFFF\"";
inline constexpr std::string_view ColorNavy = "\"#000080\"";
inline constexpr std::string_view ColorTeal = "\"#008080\"";
inline constexpr std::string_view ColorGreen = "\"#008000\"";
inline constexpr std::string_view ColorPurple = "\"#800080\"";
inline constexpr std::string_view ColorMaroon = "\"#800000\"";
inline constexpr std::string_view ColorOlive = "\"#808000\"";
inline constexpr std::string_view ColorGray = "\"#808080\"";
inline constexpr std::string_view ColorSilver = "\"#C0C0C0\"";

/// Reached only by a fragment built too long at run time; in a constant
/// expression it stops the build instead.
#if defined(__cpp_exceptions)
[[noreturn]] inline void FragmentTooLong() { throw std::length_error("markup fragment too long"); }
#else
[[noreturn]] inline void FragmentTooLong() { std::abort(); }
#endif

/// A short markup text held by value: no heap, usable in constant expressions.
struct Fragment {
  static constexpr std::size_t kCapacity = 48;
  std::array<char, kCapacity> bytes{};
  std::size_t size = 0;

  constexpr std::string_view view() const { return {bytes.data(), size}; }
  constexpr operator std::string_view() const { return view(); }

  constexpr Fragment& Append(std::string_view text) {
    if (text.size() > kCapacity - size) FragmentTooLong();
    for (char c : text) bytes[size++] = c;
    return *this;
  }
};

/// "<FONT COLOR=" + color + ">". The colour text is used verbatim: quotes come
/// from the palette constant, not from here. Colour texts longer than
/// Fragment::kCapacity - 13 bytes throw std::length_error.
constexpr Fragment OpenFont(std::string_view color) {
  Fragment tag;
  tag.Append("<FONT COLOR=").Append(color).Append(">");
  return tag;
}

/// "</FONT>".
constexpr std::string_view CloseFont() { return "</FONT>"; }

}  // namespace lspcolor
