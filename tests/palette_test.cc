#include <gtest/gtest.h>

#include <cctype>

#include "highlight/entities.h"
#include "highlight/palette.h"

namespace lspcolor {
namespace {

constexpr std::string_view kPalette[] = {
    ColorBlack, ColorBlue, ColorAqua,   ColorLime,   ColorFuchsia, ColorRed,  ColorYellow, ColorWhite,
    ColorNavy,  ColorTeal, ColorGreen,  ColorPurple, ColorMaroon,  ColorOlive, ColorGray,  ColorSilver,
};

TEST(Palette, EveryColourIsAQuotedUpperCaseHexColour) {
  for (std::string_view color : kPalette) {
    SCOPED_TRACE(color);
    ASSERT_EQ(color.size(), 9u);
    EXPECT_EQ(color.front(), '"');
    EXPECT_EQ(color.back(), '"');
    EXPECT_EQ(color[1], '#');
    for (char digit : color.substr(2, 6)) {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(digit)) || (digit >= 'A' && digit <= 'F'));
    }
  }
}

TEST(Palette, TheColoursTheHighlighterUses) {
  EXPECT_EQ(ColorBlue, "\"#0000FF\"");
  EXPECT_EQ(ColorRed, "\"#FF0000\"");
  EXPECT_EQ(ColorGreen, "\"#008000\"");
  EXPECT_EQ(ColorPurple, "\"#800080\"");
  EXPECT_EQ(ColorMaroon, "\"#800000\"");
  EXPECT_EQ(ColorSilver, "\"#C0C0C0\"");
}

TEST(FontFragments, OpenFontWrapsTheColourTextVerbatim) {
  EXPECT_EQ(OpenFont(ColorBlue).view(), "<FONT COLOR=\"#0000FF\">");
  EXPECT_EQ(OpenFont(ColorBlue).size, 22u);
  EXPECT_EQ(OpenFont(ColorRed).view(), "<FONT COLOR=\"#FF0000\">");
  EXPECT_EQ(OpenFont(ColorSilver).view(), "<FONT COLOR=\"#C0C0C0\">");
  // The quotes come from the colour, not from the fragment.
  EXPECT_EQ(OpenFont("#123456").view(), "<FONT COLOR=#123456>");
  EXPECT_EQ(CloseFont(), "</FONT>");
}

TEST(FontFragments, AColourTooLongForTheFragmentIsRefused) {
  EXPECT_THROW(OpenFont(std::string(Fragment::kCapacity, 'x')), std::length_error);
}

TEST(Entities, OnlyTheFourReservedBytesAreRewritten) {
  std::string out;
  AppendEscaped(out, "a&b<c>d\"e'f\t\xE9");
  EXPECT_EQ(out, "a&amp;b&lt;c&gt;d&quot;e'f\t\xE9");
  for (int c = 0; c < 256; ++c) {
    bool reserved = c == '&' || c == '<' || c == '>' || c == '"';
    EXPECT_EQ(EntityFor(static_cast<char>(c)).empty(), !reserved) << c;
  }
}

}  // namespace
}  // namespace lspcolor
