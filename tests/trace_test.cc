#include <gtest/gtest.h>

#include "driver/trace.h"

namespace lspcolor {
namespace {

using namespace std::string_literals;

TEST(TraceSafe, WritesControlBytesAsHexAndKeepsEverythingElse) {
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
  for (const auto& row : cases) EXPECT_EQ(TraceSafe(row.text), row.safe) << row.text;
}

}  // namespace
}  // namespace lspcolor
