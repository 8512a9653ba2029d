#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/source_text.h"

namespace lspcolor {
namespace {

std::vector<std::string> CutAll(std::string bytes) {
  SourceText text = MakeSourceText(bytes);
  std::vector<std::string> lines;
  while (HasMoreLines(text)) lines.emplace_back(CutNextLine(text));
  return lines;
}

using Lines = std::vector<std::string>;
using namespace std::string_literals;

struct SplitCase {
  const char* comment;
  std::string bytes;
  Lines lines;
};

TEST(CutNextLine, SplitsAtLineFeedsAndDropsOnlyACarriageReturnBeforeThem) {
  const SplitCase cases[] = {
      {"CR LF lines", "ab\r\ncd\r\nef\r\n", {"ab", "cd", "ef"}},
      {"bare LF lines lose nothing", "ab\ncd\n", {"ab", "cd"}},
      {"a last line without line end", "ab\r\ncd", {"ab", "cd"}},
      {"no line end at all", "abc", {"abc"}},
      {"lone CRs are bytes of the line", "ab\rcd\r", {"ab\rcd\r"}},
      {"LF CR line ends", "ab\n\rcd\n\r", {"ab", "\rcd", "\r"}},
      {"a CR after the last line feed is a line", "ab\r\n\r", {"ab", "\r"}},
      {"a blank line", "ab\r\n\r\ncd\r\n", {"ab", "", "cd"}},
      {"an inner CR before CR LF", "a\rb\r\n", {"a\rb"}},
      {"a single CR LF", "\r\n", {""}},
      {"a single LF", "\n", {""}},
      {"only LFs", "\n\n\n", {"", "", ""}},
      {"only CRs", "\r\r\r", {"\r\r\r"}},
      {"two CRs before LF: only one is dropped", "a\r\r\n", {"a\r"}},
      {"an empty text", "", {}},
      {"a NUL after a line end ends the text", "ab\r\n\0cd\r\n"s, {"ab"}},
      {"a NUL inside the first line", "ab\0cd\r\n"s, {"ab"}},
      {"a NUL as the first byte", "\0ab\r\n"s, {}},
      {"8-bit bytes and control bytes pass through", "\xE9\x1A\t\x01\n\xFF", {"\xE9\x1A\t\x01", "\xFF"}},
  };
  for (const SplitCase& row : cases) {
    SCOPED_TRACE(row.comment);
    EXPECT_EQ(CutAll(row.bytes), row.lines);
  }
}

// The DOS end-of-file mark ends the text only where nothing but line ends
// and further marks follow it; anywhere else it is a byte of its line.
TEST(MakeSourceText, EndsTheTextAtAFinalEndOfFileMarkOnly) {
  const SplitCase cases[] = {
      {"a mark after the last line end", "ab\r\ncd\r\n\x1A", {"ab", "cd"}},
      {"a mark right after the last line", "ab\r\ncd\x1A", {"ab", "cd"}},
      {"a mark followed by CR LF", "ab\x1A\r\n", {"ab"}},
      {"a mark followed by LF and empty lines", "ab\n\x1A\n\n\n", {"ab"}},
      {"several marks with line ends between", "ab\n\x1A\x1A\r\n\x1A\n", {"ab"}},
      {"a mark alone", "\x1A", {}},
      {"a mark in the middle stays", "a\x1A" "b\n", {"a\x1A" "b"}},
      {"a mark on a line before the last stays", "a\x1A\nb\n", {"a\x1A", "b"}},
      {"a mark followed by a blank stays", "ab\n\x1A \n", {"ab", "\x1A "}},
      {"a mark followed by a lone CR stays", "ab\n\x1A\r", {"ab", "\x1A\r"}},
      {"a mark after a lone CR: the CR stays", "ab\r\x1A", {"ab\r"}},
      {"an inner mark stays, the final one goes", "a\x1A" "b\n\x1A\r\n", {"a\x1A" "b"}},
      {"a mark at a line end before a final one goes with it", "a\x1A\n\x1A\r\n", {"a"}},
      {"a final mark before a NUL", "ab\n\x1A\0cd\n"s, {"ab"}},
      {"a mark after the NUL changes nothing", "ab\x1A" "c\0\x1A"s, {"ab\x1A" "c"}},
      {"only line ends after the NUL's cut", "\x1A" "a\n\0"s, {"\x1A" "a"}},
  };
  for (const SplitCase& row : cases) {
    SCOPED_TRACE(row.comment);
    EXPECT_EQ(CutAll(row.bytes), row.lines);
  }
}

// The line feed is searched for in steps of 16 bytes over a short line and
// by memchr past that: every length up to well past the switch, at several
// alignments, must cut at exactly the right byte, and a text that ends
// without a line feed must not be searched beyond its end.
TEST(CutNextLine, FindsTheLineFeedAtEveryDistance) {
  for (std::size_t shift : {0, 1, 7, 15}) {
    for (std::size_t length = 0; length <= 100; ++length) {
      std::string line(length, 'x');
      for (std::size_t i = 0; i < length; i += 3) line[i] = "a\t(\xE9 "[(i / 3) % 5];
      const std::string first(shift, 'p');
      SCOPED_TRACE(testing::Message() << shift << " " << length);
      EXPECT_EQ(CutAll(first + "\n" + line + "\nz"), (Lines{first, line, "z"}));
      EXPECT_EQ(CutAll(first + "\n" + line), length == 0 ? Lines{first} : (Lines{first, line}));
    }
  }
}

TEST(CutNextLine, LinesAreViewsIntoTheTextNotCopies) {
  SourceText text = MakeSourceText("first\nsecond\n");
  std::string_view first = CutNextLine(text);
  std::string_view second = CutNextLine(text);
  EXPECT_EQ(first.data(), text.bytes.data());
  EXPECT_EQ(second.data(), text.bytes.data() + 6);
  EXPECT_FALSE(HasMoreLines(text));
}

}  // namespace
}  // namespace lspcolor
