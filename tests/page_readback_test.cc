// Every page must read back as its source: tags removed and entities
// decoded, each line is the source line, and nothing but the highlighter's
// own markup is on the page.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/convert.h"
#include "support/page_check.h"
#include "support/temp_dir.h"

namespace lspcolor::testing {
namespace {

TEST(PageReadback, EveryByteInEveryPosition) {
  // Each byte value at the start, middle and end of a line, next to the
  // characters that change the highlighter's mode.
  for (int byte = 1; byte < 256; ++byte) {
    const char b = static_cast<char>(byte);
    std::string text;
    for (std::string_view around : {"", "(", "\"", ";", "1", "x", "\\", "#", "0x"}) {
      text.push_back(b);
      text.append(around).append("a").append(1, b).append("b").append(around).append(1, b).append("\r\n");
    }
    text += std::string(1, b);  // last line without a line end
    std::string problem = CheckPage(ConvertToPage(text, "bytes.lsp"), text, "bytes.lsp");
    EXPECT_EQ(problem, "") << "byte " << byte;
  }
}

TEST(PageReadback, HostileNamesAndShapes) {
  const std::pair<const char*, std::string> cases[] = {
      {"only CRs", std::string(1000, '\r')},
      {"only LFs", std::string(1000, '\n')},
      {"a UTF-8 BOM", "\xEF\xBB\xBF(princ)\r\n"},
      {"a DOS end-of-file mark", "(princ)\r\n\x1A"},
      {"unclosed strings", std::string(1000, '"')},
      {"semicolons", std::string(1000, ';')},
      {"backslash runs before quotes", "\\\"\\\\\"\\\\\\\"\"\\\n\"\\\\\\\\\"x"},
      {"numbers into comments and strings", "1a;b\n1e\"x\n0x;\n9f#\n"},
  };
  for (const auto& [comment, text] : cases) {
    SCOPED_TRACE(comment);
    EXPECT_EQ(CheckPage(ConvertToPage(text, "a&<b>\".lsp"), text, "a&<b>\".lsp"), "");
  }
}

TEST(PageReadback, RealAutoLispFiles) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int files = 0;
  int differing = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lsp") continue;
    ++files;
    std::string bytes = ReadFileBytes(entry.path());
    std::string name = entry.path().filename().string();
    std::string problem = CheckPage(ConvertToPage(bytes, name), bytes, name);
    if (!problem.empty() && ++differing <= 10) ADD_FAILURE() << entry.path() << ": " << problem;
  }
  EXPECT_GT(files, 0);
  EXPECT_EQ(differing, 0) << "of " << files << " files";
  std::cout << "[ corpus   ] " << files << " files read back, " << differing << " differ\n";
}

}  // namespace
}  // namespace lspcolor::testing
