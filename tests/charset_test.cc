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
  };
  for (const auto& row : cases) EXPECT_EQ(IsValidUtf8(row.text), row.valid) << row.comment;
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
