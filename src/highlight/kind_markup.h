// The markup that each kind of token gets in code, as fragments: the rules,
// the runs and the size bounds all take it from here. The keyword markup
// is in keywords.h, beside the names.
#pragma once

#include <array>
#include <string_view>

#include "highlight/char_class.h"
#include "highlight/entities.h"
#include "highlight/palette.h"

namespace lspcolor {

/// A number: purple, closed by the first byte that does not keep it open.
inline constexpr Fragment kNumberOpen = OpenFont(ColorPurple);
inline constexpr Fragment kFontClose = Fragment{}.Append(CloseFont());

/// A string: red, its quotes inside the markup.
inline constexpr Fragment kStringOpen = OpenFont(ColorRed);
inline constexpr Fragment kStringOpenQuote = Fragment{}.Append(kStringOpen).Append(EntityFor('"'));
inline constexpr Fragment kStringCloseQuote = Fragment{}.Append(EntityFor('"')).Append(CloseFont());

/// A comment: green italics from its semicolon to the line end.
inline constexpr Fragment kCommentOpen = Fragment{}.Append(OpenFont(ColorGreen)).Append("<I>");
inline constexpr Fragment kCommentClose = Fragment{}.Append("</I>").Append(CloseFont());

/// A hash sign: bold blue.
inline constexpr Fragment kHashMarkup =
    Fragment{}.Append(OpenFont(ColorBlue)).Append("<B>#</B>").Append(CloseFont());

namespace detail {

constexpr std::array<Fragment, 256> MakeOperatorMarkup() {
  std::array<Fragment, 256> markup{};
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    if (ClassOf(byte) != CharClass::Operator) continue;
    const std::string_view entity = EntityFor(byte);
    markup[c].Append(OpenFont(ColorMaroon));
    markup[c].Append(entity.empty() ? std::string_view(&byte, 1) : entity).Append(CloseFont());
  }
  return markup;
}

constexpr std::array<Fragment, 256> MakeEntityMarkup() {
  std::array<Fragment, 256> markup{};
  for (char c : {'&', '<', '>', '"'}) markup[static_cast<unsigned char>(c)].Append(EntityFor(c));
  return markup;
}

}  // namespace detail

/// The whole markup of each operator byte in code (maroon), so that an
/// operator costs one append; empty for every other byte.
inline constexpr std::array<Fragment, 256> kOperatorMarkup = detail::MakeOperatorMarkup();

/// The four entities as fragments, by the byte they stand for; empty for
/// every other byte.
inline constexpr std::array<Fragment, 256> kEntityMarkup = detail::MakeEntityMarkup();

}  // namespace lspcolor
