#include <gtest/gtest.h>

#include <string>

#include "driver/charset.h"

namespace lspcolor {
namespace {

using namespace std::string_literals;

TEST(IsCharsetLabel, TakesPlainLabelsOnly) {
  const struct {
    std::string label;
    bool plain;
  } cases[] = {
      {"utf-8", true}, {"UTF-8", true}, {"windows-1252", true}, {"gbk", true}, {"iso-8859-1", true},
      {"shift_jis", true}, {"x-mac-roman", true}, {"ms:kanji", true}, {"a.b", true},
      {std::string(40, 'a'), true}, {std::string(41, 'a'), false}, {"", false}, {"utf 8", false},
      {"utf-8\">", false}, {"a\"b", false}, {"a<b", false}, {"utf-8;", false}, {"\xC3\xA9", false},
      {"utf-8\n", false}, {"a\0b"s, false},
      // Each end of each range, and the byte just past it.
      {"HZ-GB-2312", true}, {"hz-gb-2312", true}, {"azAZ09-_.:", true}, {"Z", true}, {"z", true},
      {"a@", false}, {"a[", false}, {"a`", false}, {"a{", false}, {"a/", false}, {"a;", false}, {"a,", false},
  };
  for (const auto& row : cases) EXPECT_EQ(IsCharsetLabel(row.label), row.plain) << row.label;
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
}

}  // namespace
}  // namespace lspcolor
