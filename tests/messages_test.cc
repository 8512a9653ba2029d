#include <gtest/gtest.h>

#include "driver/messages.h"

namespace lspcolor {
namespace {

using namespace std::string_literals;

TEST(OneLineSafe, WritesControlBytesAsHexAndKeepsEverythingElse) {
  const struct {
    std::string text;
    std::string safe;
  } cases[] = {
      {"plain name.lsp", "plain name.lsp"},
      {"a\nb\r\t.lsp", "a\\x0Ab\\x0D\\x09.lsp"},
      {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
      {"\0"s, "\\x00"},
      {" ~\x80\xE9\xFF\\x41", " ~\x80\xE9\xFF\\x41"},  // 8-bit bytes and a literal backslash stay
  };
  for (const auto& row : cases) EXPECT_EQ(OneLineSafe(row.text), row.safe) << row.text;
}

TEST(FailureLine, EscapesMarkupAndControlBytes) {
  const struct {
    std::string name;
    std::string line;
  } cases[] = {
      {"demo.lsp", "Unable to open input file 'demo.lsp'"},
      {"", "Unable to open input file ''"},
      {"a&b<c>\"d'.lsp", "Unable to open input file 'a&amp;b&lt;c&gt;&quot;d'.lsp'"},
      {"x\nUnable to open input file 'y'\x1B[2J", "Unable to open input file 'x\\x0AUnable to open input file 'y'\\x1B[2J'"},
  };
  for (const auto& row : cases) EXPECT_EQ(FailureLine(row.name), row.line) << row.name;
}

}  // namespace
}  // namespace lspcolor
