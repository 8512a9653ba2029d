// The highlighter copies runs of bytes in one step where the rules allow;
// the output and the state must stay exactly those of the plain
// one-character-at-a-time machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "driver/source_text.h"
#include "support/reference_highlighter.h"
#include "support/state_compare.h"
#include "support/temp_dir.h"

namespace lspcolor::testing {
namespace {

// Runs both highlighters over every line of `text`; returns the first line
// number where they part, or 0.
std::size_t FirstDifference(const std::string& text) {
  SourceText source = MakeSourceText(text);
  HighlightState fast, plain;
  std::string fastOut, plainOut;
  for (std::size_t lineNumber = 1; HasMoreLines(source); ++lineNumber) {
    std::string_view line = CutNextLine(source);
    fastOut.clear();
    plainOut.clear();
    HighlightLine(line, fast, LoadedKeywords(), fastOut);
    ReferenceHighlightLine(line, plain, LoadedKeywords(), plainOut);
    if (fastOut != plainOut || !SameState(fast, plain)) return lineNumber;
  }
  return 0;
}

TEST(HighlighterEquivalence, RandomTextOverTheBytesThatMatter) {
  // Every class, the escape byte, hex letters, 8-bit bytes, CR and LF.
  const std::string alphabet = "aAfFgxX_z09;\"\\#&<>()*+-=^ .'\t\r\n\n\xE9\x80\x01";
  std::mt19937 random(20261222);
  for (int sample = 0; sample < 3000; ++sample) {
    std::string text(1 + random() % 200, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(FirstDifference(text), 0u) << "sample " << sample << ": " << text;
  }
}

TEST(HighlighterEquivalence, RealAutoLispFiles) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lsp") continue;
    EXPECT_EQ(FirstDifference(ReadFileBytes(entry.path())), 0u) << entry.path();
  }
}

}  // namespace
}  // namespace lspcolor::testing
