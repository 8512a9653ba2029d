/*
 * Checks the pieces of font markup and the escaping of text. The colours are held with their
 * quotes, and OpenFont puts them into a tag of fixed capacity without adding any. For escaping,
 * the table of entities is checked over all 256 byte values, and each way of searching for the
 * next reserved byte is run over the same positions, so that they agree on every one.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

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
    // Two quotes, the number sign and six digits. It is fatal because the checks below index into
    // the text.
    ASSERT_EQ(color.size(), 9u);
    EXPECT_EQ(color.front(), '"');
    EXPECT_EQ(color.back(), '"');
    EXPECT_EQ(color[1], '#');
    for (char digit : color.substr(2, 6)) {
      // The cast keeps a byte above 127 from reaching isdigit as a negative number, for which its
      // result is undefined.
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
  // 12 bytes up to the equals sign, 9 of quoted colour and the closing bracket.
  EXPECT_EQ(OpenFont(ColorBlue).size, 22u);
  EXPECT_EQ(OpenFont(ColorRed).view(), "<FONT COLOR=\"#FF0000\">");
  EXPECT_EQ(OpenFont(ColorSilver).view(), "<FONT COLOR=\"#C0C0C0\">");
  // The quotes come from the colour, not from the fragment.
  EXPECT_EQ(OpenFont("#123456").view(), "<FONT COLOR=#123456>");
  EXPECT_EQ(CloseFont(), "</FONT>");
}

TEST(FontFragments, AColourTooLongForTheFragmentIsRefused) {
  EXPECT_THROW(OpenFont(std::string(Fragment::kCapacity, 'x')), std::length_error);
  // "<FONT COLOR=" and ">" take 13 of the fragment's 48 bytes.
  const std::string fits(Fragment::kCapacity - 13, 'x');
  // 35 bytes of colour fill the 48 exactly and are still taken; one more throws and is not cut
  // off.
  EXPECT_EQ(OpenFont(fits).view(), "<FONT COLOR=" + fits + ">");
  EXPECT_EQ(OpenFont(fits).size, Fragment::kCapacity);
  EXPECT_THROW(OpenFont(fits + "x"), std::length_error);
}

TEST(Entities, OnlyTheFourReservedBytesAreRewritten) {
  std::string out;
  AppendEscaped(out, "a&b<c>d\"e'f\t\xE9");
  EXPECT_EQ(out, "a&amp;b&lt;c&gt;d&quot;e'f\t\xE9");
  for (int c = 0; c < 256; ++c) {
    bool reserved = c == '&' || c == '<' || c == '>' || c == '"';
    // An empty entity means that the byte stands for itself.
    EXPECT_EQ(EntityFor(static_cast<char>(c)).empty(), !reserved) << c;
  }
}

// Every search path must find the first reserved byte wherever it stands:
// at each offset of the word or vector, after any start alignment, or not
// at all; 8-bit bytes and near values ("=", "?", "'", "%") must not match,
// and neither may a reserved byte before the start that the search may
// read.
TEST(Entities, FindReservedFindsTheFirstReservedByteOnEveryPath) {
  std::string buffer(80, 'a');
  // BC and A6 are the less-than sign and the ampersand with the top bit set, and the others are
  // mostly neighbours of reserved bytes. A search that drops a bit or compares a range too wide
  // stops at one of them.
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = "a=?'%\xBC\xA6 ;"[i % 9];
  using Finder = const char* (*)(const char*, const char*, const char*);
  std::vector<std::pair<const char*, Finder>> finders = {
      {"portable", [](const char*, const char* from, const char* end) { return detail::FindReservedPortable(from, end); }},
      {"default", &FindReserved}};
#if defined(LSPCOLOR_SCAN16)
  finders.emplace_back("sixteen at a time", &detail::FindReservedBy16);
#endif
  for (auto [name, find] : finders) {
    SCOPED_TRACE(name);
    // Sixteen starts in a row cover each alignment to 16 bytes. Start and length together stay
    // within 64 of the 80 bytes, so bytes of the buffer follow each range.
    for (std::size_t start = 0; start < 16; ++start) {
      for (std::size_t length = 0; start + length <= 64; ++length) {
        std::string clean = buffer;
        if (start > 0) clean[start - 1] = '<';
        const char* from = clean.data() + start;
        // The first argument is where readable memory begins: once at the start itself, once at
        // the front of the buffer, which lets a search read the reserved byte planted before the
        // start.
        for (const char* readable : {from, std::as_const(clean).data()}) {
          ASSERT_EQ(find(readable, from, from + length), from + length) << start << " " << length;
        }
        for (std::size_t at = 0; at < length; ++at) {
          for (char reserved : {'&', '<', '>', '"'}) {
            std::string text = clean;
            text[start + at] = reserved;
            // Skipped when the byte under test is the last one, which this would overwrite.
            if (at + 1 < length) text[start + length - 1] = '&';  // a later one must not win
            const char* textFrom = text.data() + start;
            for (const char* readable : {textFrom, std::as_const(text).data()}) {
              ASSERT_EQ(find(readable, textFrom, textFrom + length) - textFrom, static_cast<std::ptrdiff_t>(at))
                  << start << " " << length << " " << reserved;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace lspcolor
