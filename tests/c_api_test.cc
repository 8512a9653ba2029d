// The C interface gives the page of the in-memory conversion that the
// program writes, byte for byte, and refuses what it can't use.
#include <gtest/gtest.h>

#include <string>

#include "lib/lspcolor.h"
#include "support/convert.h"

namespace lspcolor::testing {
namespace {

using namespace std::string_literals;

struct ApiCase {
  const char* comment;
  std::string text;
  std::string name;
  std::string background;
};

TEST(CApi, PagesAndLinesAreThoseOfTheConverter) {
  const ApiCase cases[] = {
      {"a routine", "(defun c:x () (princ \"a<b>\")) ; done\r\n", "demo.lsp", ""},
      {"a background and markup in the name", "(car x)\n", "a&b<script>.lsp", "\"><img src=x>"},
      {"the text ends at its first NUL", "(car x)\n\0(cdr y)\n"s, "nul.lsp", "paper.gif"},
      {"an empty text", "", "", ""},
      {"8-bit bytes and a line without its end", "caf\xE9\r\n\"open", "\xE9.lsp", ""},
  };
  for (const ApiCase& row : cases) {
    SCOPED_TRACE(row.comment);
    char* page = nullptr;
    size_t pageLength = 0;
    ASSERT_EQ(lspcolor_page(row.text.data(), row.text.size(), row.name.data(), row.name.size(),
                            row.background.data(), row.background.size(), &page, &pageLength),
              LSPCOLOR_OK);
    const std::string expected = ConvertToPage(row.text, row.name, row.background);
    EXPECT_EQ(std::string(page, pageLength), expected);
    EXPECT_EQ(page[pageLength], '\0');

    char* lines = nullptr;
    size_t linesLength = 0;
    ASSERT_EQ(lspcolor_lines(row.text.data(), row.text.size(), &lines, &linesLength), LSPCOLOR_OK);
    const std::string epilogue = "</PRE>\n</BODY>\n</HTML>\n";
    const std::size_t start = expected.find("<PRE>\n") + 6;
    EXPECT_EQ(std::string(lines, linesLength), expected.substr(start, expected.size() - start - epilogue.size()));
    lspcolor_free(page);
    lspcolor_free(lines);
  }
}

TEST(CApi, RefusesMissingBytesAndResults) {
  char* result = reinterpret_cast<char*>(&result);
  size_t length = 7;
  EXPECT_EQ(lspcolor_page(nullptr, 1, "n", 1, nullptr, 0, &result, &length), LSPCOLOR_INVALID_ARGUMENT);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(lspcolor_page("x", 1, nullptr, 2, nullptr, 0, &result, &length), LSPCOLOR_INVALID_ARGUMENT);
  EXPECT_EQ(lspcolor_page("x", 1, "n", 1, nullptr, 3, &result, &length), LSPCOLOR_INVALID_ARGUMENT);
  EXPECT_EQ(lspcolor_page("x", 1, "n", 1, nullptr, 0, nullptr, &length), LSPCOLOR_INVALID_ARGUMENT);
  EXPECT_EQ(lspcolor_lines("x", 1, &result, nullptr), LSPCOLOR_INVALID_ARGUMENT);
  // Null with no bytes is an empty text.
  ASSERT_EQ(lspcolor_lines(nullptr, 0, &result, &length), LSPCOLOR_OK);
  EXPECT_EQ(length, 0u);
  lspcolor_free(result);
}

}  // namespace
}  // namespace lspcolor::testing
