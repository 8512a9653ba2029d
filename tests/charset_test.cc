#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/charset.h"
#include "driver/encoding_labels.h"

namespace lspcolor {
namespace {

using namespace std::string_literals;

TEST(IsCharsetLabel, TakesTheLabelsOfTheEncodingStandardInAnyCase) {
  const struct {
    std::string label;
    bool taken;
  } cases[] = {
      {"utf-8", true}, {"UTF-8", true}, {"utf8", true}, {"Unicode-1-1-UTF-8", true}, {"windows-1252", true},
      {"WINDOWS-1252", true}, {"cp1252", true}, {"latin1", true}, {"us-ascii", true}, {"gbk", true},
      {"GB2312", true}, {"gb18030", true}, {"big5", true}, {"shift_jis", true}, {"Shift-JIS", true},
      {"sjis", true}, {"euc-kr", true}, {"windows-1251", true}, {"iso_8859-1:1987", true}, {"866", true},
      {"x-mac-roman", true}, {"x-user-defined", true}, {"koi8-ru", true},
      // Shaped like labels, known to no browser.
      {"none", false}, {"x", false}, {"-", false}, {"auto", false}, {"utf-9", false}, {"windows-1252x", false},
      {"ms:kanji", false}, {"latin", false}, {"", false},
      // A label exactly: nothing trimmed, nothing else around it.
      {" gbk", false}, {"gbk ", false}, {"utf 8", false}, {"utf-8\">", false}, {"utf-8;", false},
      {"utf-8\n", false}, {"utf-8\0"s, false}, {"\xC3\xA9", false}, {"g\xC2\xA0" "bk", false},
      // Letters whose lower case is no ASCII letter's: compared byte for byte.
      {"\xC4\xB0so-8859-2", false}, {"gb\xE2\x84\xAA", false},
      // UTF-16: a page of bytes is never in it.
      {"utf-16", false}, {"utf-16le", false}, {"UTF-16BE", false}, {"unicode", false}, {"ucs-2", false},
      {"unicodefffe", false},
      // The replacement encoding: a browser shows such a page as one U+FFFD.
      {"iso-2022-kr", false}, {"HZ-GB-2312", false}, {"iso-2022-cn", false}, {"replacement", false},
  };
  for (const auto& row : cases) EXPECT_EQ(IsCharsetLabel(row.label), row.taken) << row.label;
}

TEST(EncodingOfLabel, NamesTheEncodingOfEveryLabelInAnyCase) {
  std::vector<EncodingLabel> labels;
  ForEachEncodingLabel([&labels](const EncodingLabel& label) { labels.push_back(label); });
  EXPECT_EQ(labels.size(), 228u);
  EXPECT_EQ(labels.front().label, "unicode-1-1-utf-8");
  EXPECT_EQ(labels.back().label, "x-user-defined");
  for (const EncodingLabel& known : labels) {
    std::string upper(known.label);
    for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    EXPECT_EQ(EncodingOfLabel(known.label), known.encoding) << known.label;
    EXPECT_EQ(EncodingOfLabel(upper), known.encoding) << upper;
    EXPECT_EQ(EncodingOfLabel(std::string(known.label) + " "), "") << known.label;
    EXPECT_EQ(EncodingOfLabel(known.label.substr(1)), "") << known.label;  // none is the tail of another
  }
  EXPECT_EQ(EncodingOfLabel("ASCII"), "windows-1252");
  EXPECT_EQ(EncodingOfLabel("gb2312"), "gbk");
  EXPECT_EQ(EncodingOfLabel("ms932"), "shift_jis");
  EXPECT_EQ(EncodingOfLabel("csiso2022kr"), "replacement");
  EXPECT_EQ(EncodingOfLabel("unicodefeff"), "utf-16le");
}

TEST(IsCharsetSetting, TakesNothingAutoInAnyCaseOrALabel) {
  const struct {
    std::string value;
    bool taken;
  } cases[] = {
      {"", true}, {"auto", true}, {"AUTO", true}, {"Auto", true}, {"aUtO", true}, {"gbk", true},
      {"auto ", false}, {" auto", false}, {"autos", false}, {"aut", false}, {"none", false}, {"utf-16le", false},
  };
  for (const auto& row : cases) EXPECT_EQ(IsCharsetSetting(row.value), row.taken) << row.value;
}

TEST(IsUtf8Label, IsTrueForEveryLabelOfUtf8Only) {
  for (const char* label : {"utf-8", "UTF8", "unicode-1-1-utf-8", "unicode11utf8", "x-unicode20utf8"}) {
    EXPECT_TRUE(IsUtf8Label(label)) << label;
  }
  for (const char* label : {"", "auto", "windows-1252", "utf-16", "utf-88", "utf"}) EXPECT_FALSE(IsUtf8Label(label)) << label;
}

TEST(IsValidUtf8, AcceptsWhatABrowserDecodesWithoutAReplacement) {
  const struct {
    const char* comment;
    std::string text;
    bool valid;
  } cases[] = {
      {"empty", "", true},
      {"ASCII, longer than one word", "(setq x \"r\xC3\xA9sultat\") ; ok, and more than eight bytes", true},
      {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"the highest code point", "\xF4\x8F\xBF\xBF", true},
      {"windows-1252 e acute", "r\xE9sultat", false},
      {"a lone continuation byte", "a\x80", false},
      {"a sequence cut short at the end", "abc\xE2\x82", false},
      {"a sequence cut short by ASCII", "\xE2\x82x", false},
      {"overlong two bytes", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"no such lead byte", "\xF8\x88\x80\x80\x80", false},
      {"GBK", "\xD6\xD0\xCE\xC4", false},
      // The edges of every range the validator checks.
      {"the lowest two-byte form", "\xC2\x80", true},
      {"the highest two-byte form", "\xDF\xBF", true},
      {"a two-byte form of one byte", "\xC1\xBF", false},
      {"a two-byte lead and no continuation", "\xC3\x41", false},
      {"a two-byte lead and a lead after it", "\xC3\xC3", false},
      {"a byte-order mark", "\xEF\xBB\xBF(princ)", true},
      {"U+FF01, a three-byte form with lead EF", "\xEF\xBC\x81", true},
      {"the lowest three-byte form", "\xE0\xA0\x80", true},
      {"overlong three bytes at the edge", "\xE0\x9F\xBF", false},
      {"the last code point before the surrogates", "\xED\x9F\xBF", true},
      {"the first surrogate", "\xED\xA0\x80", false},
      {"a bad third byte", "\xE2\x82\x41", false},
      {"a lead byte for a third byte", "\xE2\x82\xC3", false},
      {"the lowest four-byte form", "\xF0\x90\x80\x80", true},
      {"overlong four bytes at the edge", "\xF0\x8F\xBF\xBF", false},
      {"the first code point past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a bad fourth byte", "\xF0\x9F\x98\x41", false},
      {"0xFF for a fourth byte", "\xF0\x9F\x98\xFF", false},
      {"no four-byte lead past F4", "\xF5\x80\x80\x80", false},
      {"a two-byte form cut at the end", "abc\xC3", false},
      {"a four-byte form cut at the end", "abc\xF0\x9F\x98", false},
      {"a bad byte last in a word of eight", "1234567\x80", false},
      {"a bad byte last in the second word", "123456789abcdef\xFF", false},
      {"a bad byte first after a word", "12345678\xC3", false},
  };
  for (const auto& row : cases) EXPECT_EQ(IsValidUtf8(row.text), row.valid) << row.comment;
}

// The rule of the validator, one character at a time.
TEST(Utf8SequenceLength, IsTheLengthOfTheValidCharacterAtTheStart) {
  const struct {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"", 0}, {"a", 1}, {"\0"s, 1}, {"\xC3\xA9x", 2}, {"\xE6\x89\xB9", 3}, {"\xF4\x8F\xBF\xBF", 4},
      {"\x80", 0}, {"\xC3", 0}, {"\xC1\xBF", 0}, {"\xE0\x9F\xBF", 0}, {"\xED\xA0\x80", 0}, {"\xF4\x90\x80\x80", 0},
      {"\xFF", 0},
  };
  for (const auto& row : cases) EXPECT_EQ(Utf8SequenceLength(row.text), row.length) << row.text;
}

TEST(DeclaredCharset, AutoDeclaresUtf8OnlyForValidUtf8) {
  EXPECT_EQ(DeclaredCharset("", "caf\xC3\xA9"), "");
  EXPECT_EQ(DeclaredCharset("auto", "caf\xC3\xA9"), "utf-8");
  EXPECT_EQ(DeclaredCharset("auto", "plain ASCII"), "utf-8");
  EXPECT_EQ(DeclaredCharset("auto", "caf\xE9"), "");
  EXPECT_EQ(DeclaredCharset("windows-1252", "caf\xC3\xA9"), "windows-1252");
  EXPECT_EQ(DeclaredCharset("AUTO", "caf\xC3\xA9"), "utf-8");
  EXPECT_EQ(DeclaredCharset("Auto", "caf\xE9"), "");
  EXPECT_EQ(DeclaredCharset("GBK", "\xC5\xFA"), "GBK");
}

}  // namespace
}  // namespace lspcolor
