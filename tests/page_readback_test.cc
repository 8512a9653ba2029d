// Every page must read back as its source: tags removed and entities
// decoded, each line is the source line, and nothing but the highlighter's
// own markup is on the page.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

// The module takes all its memory at this bound before it converts: no
// page may be longer, for any text, name, background or setting.
TEST(PageSizeBound, NoPageIsLonger) {
  std::vector<std::string> texts = {"", "\n", "(defun c:x () (princ \"a<b>\")) ; done\r\n", "\"", ";;", "x;"};
  for (std::string_view shape : {"#", ";x\n", "1.", "(", "&", "<", "\"", "gc ", "1gc", "0x1F)", "\\\"", "; \"\n", "\n",
                                 "{", "/*", "a:", "\\\xC3\xA9"}) {
    std::string text;
    while (text.size() < 3000) text += shape;
    texts.push_back(text);
  }
  std::mt19937 random(20261224);
  const std::string alphabet = "gcifGCIF019xX_;\"\\#&<>()*+- .\r\n\n\xE9";
  for (int sample = 0; sample < 500; ++sample) {
    std::string text(random() % 300, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  Options dcl;
  dcl.syntax = Syntax::dcl;
  Options dclClasses = dcl;
  dclClasses.markup = Markup::classes;
  dclClasses.lineNumbers = true;
  const Options settings[] = {{}, {"auto", KeywordCase::any}, {"windows-1252", KeywordCase::exact}, dcl, dclClasses};
  for (const std::string& text : texts) {
    for (const std::string& name : {std::string(), std::string("x.lsp"), std::string("\"\"\"&&&"),
                                   std::string(300, '\0').append("\xC3\xA9")}) {
      for (const Options& options : settings) {
        const std::string_view shownName = name;
        const std::uint64_t bound = PageSizeBound(text, &shownName, name, options);
        EXPECT_LE(ConvertToPage(text, name, name, options).size(), bound) << text;
      }
    }
  }
}

// Bytes that are only copied, and names and a background whose every byte
// is at its longest (a NUL, as &#xFFFD;): there the bound is the page's size
// exactly, so a bound that grows (and only moves where the module refuses)
// shows. 1,000 blanks under an empty name: the frame's 307 bytes, the line
// and its line end.
TEST(PageSizeBound, IsExactForCopiedBytesAndNamesAtTheirLongest) {
  const std::string blanks(1000, ' ');
  const std::string_view none;
  EXPECT_EQ(PageSizeBound(blanks, &none, "", {}), 1308u);
  const std::string nuls(9, '\0');
  // (An empty text has no last line; its bound counts one line end.)
  EXPECT_EQ(PageSizeBound("", &none, "", {}), ConvertToPage("", "", "", {}).size() + 1);
  for (const std::string& text : {blanks, std::string("\xE9\xFF .\n'!~")}) {
    for (const std::string_view name : {std::string_view(), std::string_view(nuls)}) {
      for (const std::string_view background : {std::string_view(), std::string_view(nuls).substr(4)}) {
        SCOPED_TRACE(::testing::Message() << text.size() << " bytes, " << name.size() << " and " << background.size());
        EXPECT_EQ(PageSizeBound(text, &name, background, {}), ConvertToPage(text, name, background, {}).size());
      }
    }
  }
}

// The text ends at its first NUL: what follows it adds nothing to the
// bound, so the module does not refuse a short text with a long tail.
TEST(PageSizeBound, CountsTheTextUpToItsFirstNul) {
  const std::string text = "(car x)\n";
  const std::string tailed = text + std::string(1, '\0') + std::string(100000, '#');
  const std::string_view name = "x.lsp";
  EXPECT_EQ(PageSizeBound(tailed, nullptr, "", {}), PageSizeBound(text, nullptr, "", {}));
  EXPECT_EQ(PageSizeBound(tailed, &name, "", {}), PageSizeBound(text, &name, "", {}));
  EXPECT_EQ(PageSizeBound(std::string(1, '\0') + tailed, &name, "", {}), PageSizeBound("", &name, "", {}));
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
