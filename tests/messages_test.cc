/*
 * Runs tables of raw bytes through OneLineSafe and FailureLine and compares the whole result.
 * OneLineSafe writes a control byte as a backslash, x and two uppercase hex digits, and passes
 * other bytes on. FailureLine's rows show the same escapes inside a fixed message, with HTML
 * entities for the reserved characters too.
 */
#include <gtest/gtest.h>

#include "command/messages.h"

namespace lspcolor {
namespace {

using namespace std::string_literals;

TEST(OneLineSafe, WritesControlBytesAsHexAndKeepsEverythingElse) {
  // The NUL row needs its s suffix: from a plain literal the std::string would stop at the NUL and
  // be empty.
  const struct {
    std::string text;
    std::string safe;
  } cases[] = {
      {"plain name.lsp", "plain name.lsp"},
      {"a\nb\r\t.lsp", "a\\x0Ab\\x0D\\x09.lsp"},
      {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
      {"\0"s, "\\x00"},
      {" ~\xE9\xFF\\x41", " ~\xE9\xFF\\x41"},  // 8-bit bytes and a literal backslash stay
  };
  for (const auto& row : cases) EXPECT_EQ(OneLineSafe(row.text), row.safe) << row.text;
}

// A terminal takes 0x9B as the start of a control sequence, and U+009B in
// UTF-8 too: C1 controls are escaped, byte by byte, letters are not.
TEST(OneLineSafe, WritesC1ControlsAsHexAndKeepsUtf8Letters) {
  // "\x9B" "2J" is split because a hex escape takes in every hex digit after it, so the 2 would
  // join the 9B.
  const struct {
    const char* comment;
    std::string text;
    std::string safe;
  } cases[] = {
      {"a lone CSI byte", "\x9B" "2J", "\\x9B2J"},
      {"U+009B in UTF-8", "\xC2\x9B" "2J", "\\xC2\\x9B2J"},
      {"the first and last C1 in UTF-8", "\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},
      {"the lone bytes at both edges and past them", "\x7F\x80\x9F\xA0\xFF", "\\x7F\\x80\\x9F\xA0\xFF"},
      {"U+00A0 and e acute, past the controls", "\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9"},
      {"continuation bytes in 0x80..0x9F", "\xE6\x89\xB9\xE2\x80\x9B\xF0\x9F\x98\x80",
       "\xE6\x89\xB9\xE2\x80\x9B\xF0\x9F\x98\x80"},
      {"a cut sequence: its C1 byte is lone", "\xE6\x89.lsp", "\xE6\\x89.lsp"},
      {"an overlong form is no sequence", "\xC0\x9B", "\xC0\\x9B"},
      {"windows-1252 before a C1 byte", "caf\xE9\x9B", "caf\xE9\\x9B"},
      {"a lead byte before a C0 control", "\xC2\n", "\xC2\\x0A"},
      {"a lead byte at the end", "a\xC2", "a\xC2"},
  };
  for (const auto& row : cases) EXPECT_EQ(OneLineSafe(row.text), row.safe) << row.comment;
}

// The counter is an int because an 8-bit one would wrap after 0xFF and the loop would not end.
TEST(OneLineSafe, NoOtherEightBitByteIsEscaped) {
  for (int byte = 0xA0; byte <= 0xFF; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    EXPECT_EQ(OneLineSafe(text), text) << byte;
  }
}

// The name's line feed becomes \x0A, so the message stays on one line; an apostrophe passes
// unchanged.
TEST(FailureLine, EscapesMarkupAndControlBytes) {
  const struct {
    std::string name;
    std::string line;
  } cases[] = {
      {"demo.lsp", "Unable to open input file 'demo.lsp'"},
      {"", "Unable to open input file ''"},
      {"a&b<c>\"d'.lsp", "Unable to open input file 'a&amp;b&lt;c&gt;&quot;d'.lsp'"},
      {"x\nUnable to open input file 'y'\x1B[2J", "Unable to open input file 'x\\x0AUnable to open input file 'y'\\x1B[2J'"},
      {"\xC2\x9B" "2J\x9B" "1m\xE6\x89\xB9.lsp", "Unable to open input file '\\xC2\\x9B2J\\x9B1m\xE6\x89\xB9.lsp'"},
  };
  for (const auto& row : cases) EXPECT_EQ(FailureLine(row.name), row.line) << row.name;
}

}  // namespace
}  // namespace lspcolor
