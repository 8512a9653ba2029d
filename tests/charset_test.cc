#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/charset.h"
#include "text/encoding_labels.h"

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

// Written out from the Encoding Standard, not read from the table: a label
// changed or lost there shows here. The first and the last label of each
// encoding (the ends of each packed list).
TEST(EncodingOfLabel, KnowsTheFirstAndLastLabelOfEachEncoding) {
  const struct {
    const char* label;
    const char* encoding;
  } cases[] = {
      {"unicode-1-1-utf-8", "utf-8"}, {"x-unicode20utf8", "utf-8"}, {"866", "ibm866"}, {"ibm866", "ibm866"},
      {"csisolatin2", "iso-8859-2"}, {"latin2", "iso-8859-2"}, {"csisolatin3", "iso-8859-3"},
      {"latin3", "iso-8859-3"}, {"csisolatin4", "iso-8859-4"}, {"latin4", "iso-8859-4"},
      {"csisolatincyrillic", "iso-8859-5"}, {"iso_8859-5:1988", "iso-8859-5"}, {"arabic", "iso-8859-6"},
      {"iso_8859-6:1987", "iso-8859-6"}, {"csisolatingreek", "iso-8859-7"}, {"sun_eu_greek", "iso-8859-7"},
      {"csiso88598e", "iso-8859-8"}, {"visual", "iso-8859-8"}, {"csiso88598i", "iso-8859-8-i"},
      {"logical", "iso-8859-8-i"}, {"csisolatin6", "iso-8859-10"}, {"latin6", "iso-8859-10"},
      {"iso-8859-13", "iso-8859-13"}, {"iso885913", "iso-8859-13"}, {"iso-8859-14", "iso-8859-14"},
      {"iso885914", "iso-8859-14"}, {"csisolatin9", "iso-8859-15"}, {"l9", "iso-8859-15"},
      {"iso-8859-16", "iso-8859-16"}, {"cskoi8r", "koi8-r"}, {"koi8_r", "koi8-r"}, {"koi8-ru", "koi8-u"},
      {"koi8-u", "koi8-u"}, {"csmacintosh", "macintosh"}, {"x-mac-roman", "macintosh"}, {"dos-874", "windows-874"},
      {"windows-874", "windows-874"}, {"cp1250", "windows-1250"}, {"x-cp1250", "windows-1250"},
      {"cp1251", "windows-1251"}, {"x-cp1251", "windows-1251"}, {"ansi_x3.4-1968", "windows-1252"},
      {"x-cp1252", "windows-1252"}, {"cp1253", "windows-1253"}, {"x-cp1253", "windows-1253"},
      {"cp1254", "windows-1254"}, {"x-cp1254", "windows-1254"}, {"cp1255", "windows-1255"},
      {"x-cp1255", "windows-1255"}, {"cp1256", "windows-1256"}, {"x-cp1256", "windows-1256"},
      {"cp1257", "windows-1257"}, {"x-cp1257", "windows-1257"}, {"cp1258", "windows-1258"},
      {"x-cp1258", "windows-1258"}, {"x-mac-cyrillic", "x-mac-cyrillic"}, {"x-mac-ukrainian", "x-mac-cyrillic"},
      {"chinese", "gbk"}, {"x-gbk", "gbk"}, {"gb18030", "gb18030"}, {"big5", "big5"}, {"x-x-big5", "big5"},
      {"cseucpkdfmtjapanese", "euc-jp"}, {"x-euc-jp", "euc-jp"}, {"csiso2022jp", "iso-2022-jp"},
      {"iso-2022-jp", "iso-2022-jp"}, {"csshiftjis", "shift_jis"}, {"x-sjis", "shift_jis"}, {"cseuckr", "euc-kr"},
      {"windows-949", "euc-kr"}, {"csiso2022kr", "replacement"}, {"replacement", "replacement"},
      {"unicodefffe", "utf-16be"}, {"utf-16be", "utf-16be"}, {"csunicode", "utf-16le"}, {"utf-16le", "utf-16le"},
      {"x-user-defined", "x-user-defined"},
  };
  for (const auto& row : cases) EXPECT_EQ(EncodingOfLabel(row.label), row.encoding) << row.label;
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
      // DEL is the last byte of one (ASCII), outside a word of eight too.
      {"DEL alone", "\x7F", true},
      {"DEL after a letter of two bytes", "(princ \"\xC3\xA9\x7F\")", true},
      {"0x80 alone", "\x80", false},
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
