#include <gtest/gtest.h>

#include <string>

#include "text/file_text.h"

namespace lspcolor {
namespace {

using namespace std::string_literals;

// A text as UTF-16 with its byte-order mark, from its code units.
std::string Utf16(std::u16string_view units, bool bigEndian = false) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes.append(bigEndian ? std::string{high, low} : std::string{low, high});
  }
  return bytes;
}

TEST(StartsAsUtf16, IsTheByteOrderMarkOfEitherOrder) {
  const struct {
    std::string bytes;
    bool utf16;
  } cases[] = {
      {"\xFF\xFE", true}, {"\xFE\xFF", true}, {"\xFF\xFE(x)", true}, {"\xFF", false}, {"\xFE", false},
      {"", false}, {"\xFF\xFF", false}, {"\xFE\xFE", false}, {"\xEF\xBB\xBF", false}, {"(x)", false},
  };
  for (const auto& row : cases) EXPECT_EQ(StartsAsUtf16(row.bytes), row.utf16) << testing::PrintToString(row.bytes);
}

TEST(DecodeFileText, MakesUtf16Utf8AndLeavesOtherBytesAlone) {
  const struct {
    const char* comment;
    std::string bytes;
    TextProblem problem;
    std::string text;
    bool fromUtf16;
  } cases[] = {
      {"8-bit bytes as they are", "caf\xE9\0x"s, TextProblem::none, "caf\xE9\0x"s, false},
      {"UTF-8 as it is", "\xEF\xBB\xBF" "caf\xC3\xA9", TextProblem::none, "\xEF\xBB\xBF" "caf\xC3\xA9", false},
      {"little-endian", Utf16(u"(princ \"caf\u00E9\")\r\n"), TextProblem::none, "(princ \"caf\xC3\xA9\")\r\n", true},
      {"big-endian", Utf16(u"(princ \"\u6279\")", true), TextProblem::none, "(princ \"\xE6\x89\xB9\")", true},
      {"a pair of surrogates", Utf16(u"\U0001F600!"), TextProblem::none, "\xF0\x9F\x98\x80!", true},
      {"the highest code point", Utf16(u"\U0010FFFF"), TextProblem::none, "\xF4\x8F\xBF\xBF", true},
      {"U+0080 and U+07FF, U+0800 and U+FFFF", Utf16(u"\u0080\u07FF\u0800\uFFFF"), TextProblem::none,
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", true},
      {"the mark alone", Utf16(u""), TextProblem::none, "", true},
      {"a second mark is a letter", Utf16(u"\uFEFFa"), TextProblem::none, "\xEF\xBB\xBF" "a", true},
      {"the text ends at U+0000", Utf16(u"ab") + "\0\0"s + "c", TextProblem::none, "ab", true},
      {"an odd byte after U+0000 is never read", Utf16(u"ab") + "\0\0\xD8"s, TextProblem::none, "ab", true},
      {"a NUL byte in a letter is no end", Utf16(u"\u0100"), TextProblem::none, "\xC4\x80", true},
      {"an odd number of bytes", Utf16(u"ab") + "c", TextProblem::oddUtf16, "", false},
      {"the first byte of a mark", "\xFF\xFE" "a", TextProblem::oddUtf16, "", false},
      {"a high surrogate last", Utf16(u"a") + Utf16(u"\xD83D").substr(2), TextProblem::loneSurrogate, "", false},
      {"a high surrogate before a letter", Utf16(u"a\xD83D" u"b"), TextProblem::loneSurrogate, "", false},
      {"two high surrogates", Utf16(u"\xD83D\xD83D"), TextProblem::loneSurrogate, "", false},
      {"a low surrogate alone", Utf16(u"a\xDE00"), TextProblem::loneSurrogate, "", false},
      {"a lone surrogate after U+0000 is never read", Utf16(u"a") + "\0\0"s + Utf16(u"\xDE00").substr(2),
       TextProblem::none, "a", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    ByteBuffer converted;
    FileText text(std::string_view("unchanged"));
    EXPECT_EQ(DecodeFileText(row.bytes, converted, text), row.problem);
    EXPECT_EQ(FileTextProblem(row.bytes), row.problem);
    if (row.problem != TextProblem::none) {
      EXPECT_EQ(text.bytes, "unchanged");
      EXPECT_FALSE(DescribeTextProblem(row.problem).empty());
      continue;
    }
    EXPECT_EQ(text.bytes, row.text);
    EXPECT_EQ(text.fromUtf16, row.fromUtf16);
  }
}

TEST(DescribeTextProblem, SaysWhatIsWrongWithTheUtf16) {
  EXPECT_EQ(DescribeTextProblem(TextProblem::none), "");
  EXPECT_EQ(DescribeTextProblem(TextProblem::oddUtf16),
            "starts with a UTF-16 byte-order mark but has an odd number of bytes");
  EXPECT_EQ(DescribeTextProblem(TextProblem::loneSurrogate),
            "starts with a UTF-16 byte-order mark but holds a lone surrogate");
}

TEST(TextEnd, IsTheFirstNulOrForUtf16TheFirstU0000) {
  const struct {
    std::string bytes;
    std::size_t from;
    std::size_t end;
  } cases[] = {
      {"abc", 0, 3}, {"ab\0c"s, 0, 2}, {"\0"s, 0, 0}, {"ab\0c\0"s, 3, 4}, {"", 0, 0},
      {"\xFF\xFE" "a\0\0\0"s, 0, 4}, {"\xFF\xFE\0a\0\0"s, 0, 4}, {"\xFE\xFF\0a"s, 0, 4},
      {"\xFF\xFE" "a\0\0"s, 0, 5}, {"\xFF\xFE" "a\0\0\0"s, 5, 4},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(TextEnd(row.bytes, row.from), row.end) << testing::PrintToString(row.bytes) << " from " << row.from;
  }
  // A view ends the search, whatever lies past it: a NUL there is no end.
  const std::string buffer = "a\0bcd\0"s;
  const std::string_view view(buffer.data(), 4);
  EXPECT_EQ(TextEnd(view, 2), 4u);
  EXPECT_EQ(TextEnd(view.substr(2), 0), 2u);
}

}  // namespace
}  // namespace lspcolor
