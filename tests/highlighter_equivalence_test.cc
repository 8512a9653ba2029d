// The highlighter copies runs of bytes in one step where the rules allow;
// the output and the state must stay exactly those of the plain
// one-character-at-a-time machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>

#include "text/source_text.h"
#include "convert/tokens.h"
#include "highlight/class_sink.h"
#include "highlight/token_sink.h"
#include "support/reference_highlighter.h"
#include "support/state_compare.h"
#include "support/temp_dir.h"
#include "support/token_check.h"

namespace lspcolor::testing {
namespace {

// Runs both highlighters over every line of `text`, into every sink: the
// markup, the tokens and the class markup; returns the first line number
// where they part, or 0.
std::size_t FirstDifference(const std::string& text, const KeywordTable& keywords = LoadedKeywords(),
                            bool blockComments = false) {
  SourceText source = MakeSourceText(text);
  HighlightState fast, plain, fastForTokens, plainForTokens;
  for (HighlightState* state : {&fast, &plain, &fastForTokens, &plainForTokens}) state->blockComments = blockComments;
  HighlightState fastForClasses = fast, plainForClasses = plain;
  std::string fastOut, plainOut, fastClassOut, plainClassOut;
  TokenSink fastTokens, plainTokens;
  ClassSink fastClasses = ClassSinkFor(fastClassOut), plainClasses = ClassSinkFor(plainClassOut);
  for (std::size_t lineNumber = 1; HasMoreLines(source); ++lineNumber) {
    const std::size_t lineStart = source.next;
    std::string_view line = CutNextLine(source);
    fastOut.clear();
    plainOut.clear();
    HighlightLine(line, fast, keywords, fastOut);
    ReferenceHighlightLine(line, plain, keywords, plainOut);
    if (fastOut != plainOut || !SameState(fast, plain)) return lineNumber;
    fastClassOut.clear();
    plainClassOut.clear();
    HighlightLine(line, fastForClasses, keywords, fastClasses);
    ReferenceHighlightLine(line, plainForClasses, keywords, plainClasses);
    if (fastClassOut != plainClassOut || !SameSpans(fastClasses.spans, plainClasses.spans) ||
        !SameState(fastForClasses, fast)) {
      return lineNumber;
    }
    fastClasses.EndLine();
    plainClasses.EndLine();
    HighlightLine(line, fastForTokens, keywords, fastTokens);
    ReferenceHighlightLine(line, plainForTokens, keywords, plainTokens);
    if (!SameTokens(fastTokens, plainTokens) || !SameState(fastForTokens, fast)) return lineNumber;
    fastTokens.LineEnd(lineStart + line.size(), 1);
    plainTokens.LineEnd(lineStart + line.size(), 1);
    fastTokens.tokens.clear();
    plainTokens.tokens.clear();
  }
  return 0;
}

// What is wrong with the tokens of `text`: they must show as the lines of
// the plain highlighter do, and be those of the per-byte rules alone.
std::string TokensProblemOf(const std::string& text, KeywordCase letterCase = KeywordCase::exact,
                            bool blockComments = false) {
  Options options;
  options.keywordCase = letterCase;
  options.blockComments = blockComments;
  const std::vector<Token> tokens = TokensOf(text, options);
  const std::vector<Token> reference = ReferenceTokensOf(text, options);
  if (!std::equal(tokens.begin(), tokens.end(), reference.begin(), reference.end(), SameToken)) {
    return "tokens differ from those of the per-byte rules";
  }
  return TokensProblem(text, options, tokens);
}

// Highlights every line of `text` in the smallest parts there are (each
// call takes one step) and compares with whole lines; also checks that no
// single step adds more than its bound, and that the lines so far stay
// within LinesSizeBound.
std::size_t FirstPartsDifference(const std::string& text, bool blockComments = false) {
  SourceText source = MakeSourceText(text);
  HighlightState whole, parted, wholeForTokens, partedForTokens;
  for (HighlightState* state : {&whole, &parted, &wholeForTokens, &partedForTokens}) {
    state->blockComments = blockComments;
  }
  HighlightState wholeForClasses = whole, partedForClasses = parted;
  std::string wholeOut, partedOut, part, wholeClassOut, partedClassOut;
  TokenSink wholeTokens, partedTokens;
  ClassSink wholeClasses = ClassSinkFor(wholeClassOut), partedClasses = ClassSinkFor(partedClassOut);
  const std::uint64_t bound = LinesSizeBound(source.bytes, blockComments);
  std::uint64_t linesSize = 0;
  for (std::size_t lineNumber = 1; HasMoreLines(source); ++lineNumber) {
    std::string_view line = CutNextLine(source);
    wholeOut.clear();
    HighlightLine(line, whole, LoadedKeywords(), wholeOut);
    partedOut.clear();
    for (std::size_t position = 0; position < line.size();) {
      part.clear();
      position = HighlightLinePart(line, position, parted, LoadedKeywords(), part, 1);
      if (part.size() > 1 + kMostPastEnough) return lineNumber;
      partedOut += part;
    }
    FinishLine(parted, LoadedKeywords(), partedOut);
    if (wholeOut != partedOut || !SameState(whole, parted)) return lineNumber;
    // The tokens in parts of one token each: the same tokens and state.
    HighlightLine(line, wholeForTokens, LoadedKeywords(), wholeTokens);
    for (std::size_t position = 0; position < line.size();) {
      const std::size_t held = partedTokens.Size();
      position = HighlightLinePart(line, position, partedForTokens, LoadedKeywords(), partedTokens, held + 1);
      if (partedTokens.Size() > held + 1 + kMostPastEnough) return lineNumber;
    }
    FinishLine(partedForTokens, LoadedKeywords(), partedTokens);
    if (!SameTokens(wholeTokens, partedTokens) || !SameState(whole, partedForTokens)) return lineNumber;
    wholeTokens.tokens.clear();
    partedTokens.tokens.clear();
    // The class markup in the smallest parts, its output taken out after
    // each: the same bytes and spans, and no step past its bound.
    wholeClassOut.clear();
    HighlightLine(line, wholeForClasses, LoadedKeywords(), wholeClasses);
    wholeClasses.EndLine();
    std::string classParts;
    for (std::size_t position = 0; position < line.size();) {
      partedClassOut.clear();
      position = HighlightLinePart(line, position, partedForClasses, LoadedKeywords(), partedClasses, 1);
      if (partedClassOut.size() > 1 + kMostPastEnough) return lineNumber;
      classParts += partedClassOut;
    }
    partedClassOut.clear();
    FinishLine(partedForClasses, LoadedKeywords(), partedClasses);
    partedClasses.EndLine();
    classParts += partedClassOut;
    if (classParts != wholeClassOut || !SameSpans(wholeClasses.spans, partedClasses.spans) ||
        !SameState(whole, partedForClasses)) {
      return lineNumber;
    }
    linesSize += wholeOut.size() + 1;
    if (linesSize > bound) return lineNumber;
  }
  return 0;
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text.append(piece);
  return text;
}

TEST(HighlighterEquivalence, RandomTextOverTheBytesThatMatter) {
  // Every class, the escape byte, hex letters, 8-bit bytes, CR and LF.
  const std::string alphabet = "aAfFgxX_z09;\"\\#&<>()*+-=^ .'\t\r\n\n\xE9\x80\x01";
  std::mt19937 random(20261222);
  for (int sample = 0; sample < 3000; ++sample) {
    std::string text(1 + random() % 200, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(FirstDifference(text), 0u) << "sample " << sample << ": " << text;
    ASSERT_EQ(FirstPartsDifference(text), 0u) << "sample " << sample << ": " << text;
    ASSERT_EQ(TokensProblemOf(text), "") << "sample " << sample << ": " << text;
  }
}

// Block comments on: the bytes that open and close them, between every
// other kind, over line ends; and the bound for lines of one byte each in
// a block comment, which the comment markup around each makes longest.
TEST(HighlighterEquivalence, RandomTextWithBlockComments) {
  const std::string alphabet = "a1;;;|||\"\\#&<( x\r\n\n\xE9";
  std::mt19937 random(20261225);
  for (int sample = 0; sample < 3000; ++sample) {
    std::string text(1 + random() % 200, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(FirstDifference(text, LoadedKeywords(), true), 0u) << "sample " << sample << ": " << text;
    ASSERT_EQ(FirstPartsDifference(text, true), 0u) << "sample " << sample << ": " << text;
    ASSERT_EQ(TokensProblemOf(text, KeywordCase::exact, true), "") << "sample " << sample << ": " << text;
  }
  for (const std::string& text : {std::string(";|\n").append(Repeat("a\n", 1000)), std::string(";|").append(5000, '&'),
                                  std::string(";|").append(Repeat(" x |", 2000)).append(";(setq a 1)"),
                                  std::string(2040, ' ').append(";| a |").append(";b")}) {
    EXPECT_EQ(FirstDifference(text, LoadedKeywords(), true), 0u) << text.substr(0, 40);
    EXPECT_EQ(FirstPartsDifference(text, true), 0u) << text.substr(0, 40);
    EXPECT_EQ(TokensProblemOf(text, KeywordCase::exact, true), "") << text.substr(0, 40);
  }
}

// Built-in names in every letter case, between every kind of separator,
// through a table for exact names and one for any case.
TEST(HighlighterEquivalence, NamesInAnyLetterCase) {
  const std::string names[] = {"setq", "SETQ", "Command", "BOOLe", "BOOLE", "prin1", "PRIN1", "Gc", "x", "SetQQ",
                               "car_", "DEFUN", "atoms", "cdDdR"};
  const std::string separators[] = {" ", "(", ")", "\"", ";", "#", "1", "0x", ".", "\xE9", "\r\n", "'"};
  std::mt19937 random(20261224);
  for (int sample = 0; sample < 2000; ++sample) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += names[random() % std::size(names)] + separators[random() % std::size(separators)];
    for (const KeywordCase letterCase : {KeywordCase::exact, KeywordCase::any}) {
      ASSERT_EQ(FirstDifference(text, LoadedKeywords(letterCase)), 0u) << text;
      ASSERT_EQ(TokensProblemOf(text, letterCase), "") << text;
    }
  }
}

TEST(HighlighterEquivalence, LongLinesInPartsGiveTheSameBytes) {
  // Built with append: GCC 12 warns wrongly (-Wrestrict) on some "+" chains.
  const std::string cases[] = {
      std::string(100000, 'w'),                                  // one word, far past every keyword
      std::string(10000, 'x').append("defun (car x)"),           // a long word ending like a keyword
      std::string("1").append(9000, 'a').append(") ; c"),        // a long word inside number markup
      std::string(50000, '7').append("x"),                       // a long number
      std::string("; ").append(Repeat("a<b & \"c\" ", 20000)),    // a long comment, escaped
      std::string("\"").append(Repeat("s&t<u>v ", 20000)).append("\" (x)"),  // a long string
      std::string(30000, '#').append(30000, '('),
      Repeat("\"\"", 20000),                                      // strings opened and closed at once
      Repeat("\\\"", 20000),                                      // escaped quotes outside strings
      Repeat("1 ", 30000).append(Repeat("ab ", 30000)),          // numbers and words, each with its blank
      Repeat("(defun f (x) (setq y (* x 2.5e-3 0x1F)) ; n\r\n", 2000),
      // A blank right where the markup of the brackets fills its chunk.
      std::string(129, '(').append("''").append(Repeat("abcdef ", 40)),
      // Brackets, then a comment whose escaping, with their markup, would
      // take one step past its bound.
      std::string(100, '(').append(";").append(3000, '&'),
      // Brackets, then blanks or a word too long for the room their markup
      // leaves in its chunk.
      std::string(120, '(').append(1500, ' ').append("x"),
      std::string(120, '(').append(1000, 'w').append(" x"),
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(FirstDifference(text), 0u) << text.substr(0, 40);
    EXPECT_EQ(FirstPartsDifference(text), 0u) << text.substr(0, 40);
    EXPECT_EQ(TokensProblemOf(text), "") << text.substr(0, 40);  // the tokens read such lines in parts
  }
}

// Bytes that are only copied cost one byte each, and the last line its
// line end: there the bound is exactly the lines' size, never below it.
TEST(HighlighterEquivalence, LinesSizeBoundIsExactForCopiedBytes) {
  for (const std::string& text : {std::string(1000, '\xFF'), std::string(1, '\xFF'), std::string(".,'!~ \t\xE9"),
                                  std::string(5000, ' ').append("\n\xFF")}) {
    SourceText source = MakeSourceText(text);
    HighlightState state;
    std::uint64_t size = 0;
    while (HasMoreLines(source)) {
      std::string out;
      HighlightLine(CutNextLine(source), state, LoadedKeywords(), out);
      size += out.size() + 1;
    }
    EXPECT_EQ(LinesSizeBound(text), size) << text.substr(0, 20);
    EXPECT_EQ(FirstPartsDifference(text), 0u);
  }
}

// Each byte's most is reached: a number alone (its markup and the line end:
// 31 bytes for "1"), the shortest keyword (each of its bytes a share of the
// keyword markup: 39 for "if"), brackets. There the bound is the lines'
// size exactly, so a bound that grows (and only moves where the module
// refuses) shows.
TEST(HighlighterEquivalence, LinesSizeBoundIsExactForTheLongestMarkup) {
  EXPECT_EQ(LinesSizeBound("1"), 31u);
  EXPECT_EQ(LinesSizeBound("if"), 39u);
  for (const std::string& text : {std::string("1"), std::string("if"), std::string("if if\n1 1 ((\n)"),
                                  Repeat("if 7 ", 1000)}) {
    SourceText source = MakeSourceText(text);
    HighlightState state;
    std::uint64_t size = 0;
    while (HasMoreLines(source)) {
      std::string out;
      HighlightLine(CutNextLine(source), state, LoadedKeywords(), out);
      size += out.size() + 1;
    }
    EXPECT_EQ(LinesSizeBound(text), size) << text.substr(0, 20);
  }
}

// Near its end a line can't be read 16 bytes at a time: every kind of
// token, of every length up to past that, just before the line end and
// just before the last few bytes of it, after leads of several lengths.
TEST(HighlighterEquivalence, TokensOfEveryLengthAtTheLineEnd) {
  const std::string kinds[] = {"abcdefghijklmnopqrstuvwx", "._'!.,'.!._'!.,'.!._'!.,", "123456789012345678901234",
                               "\"s<t>u&v\\\"w x y z 1 2 3", "; c<d>e&f\"g h i j k l m"};
  for (const std::string& kind : kinds) {
    for (std::size_t n = 0; n <= kind.size(); ++n) {
      const std::string token = kind.substr(0, n);
      for (const std::string lead : {"", "(", "(setq xy 12) "}) {
        const std::string text = lead + token + "\r\n" + lead + token + " )\r\n" + token + "\r\n";
        EXPECT_EQ(FirstDifference(text), 0u) << text;
        EXPECT_EQ(FirstPartsDifference(text), 0u) << text;
      }
    }
  }
}

// Where a run step's window ends (2,048 bytes in) and where its markup
// fills the chunk it is gathered in (4 KiB, about 136 brackets): every
// kind of token across each, so that no byte is lost, doubled or marked
// wrongly at the seam.
TEST(HighlighterEquivalence, TokensAcrossTheRunWindowAndTheMarkupChunk) {
  const std::string tokens[] = {"defun", "x", "12", "1F", "0x1F", "2.5e-3", "\"s<t\" ", "; c&d", "#", "(",
                                "&", "\\\"", ".", "\xE9", "ab_1 car"};
  for (std::size_t blanks = 2030; blanks <= 2050; ++blanks) {
    for (const std::string& token : tokens) {
      const std::string text = std::string(blanks, ' ') + token + " " + token + "\r\n";
      EXPECT_EQ(FirstDifference(text), 0u) << blanks << " blanks, then " << token;
      EXPECT_EQ(FirstPartsDifference(text), 0u) << blanks << " blanks, then " << token;
      EXPECT_EQ(TokensProblemOf(text), "") << blanks << " blanks, then " << token;
    }
  }
  // Hashes (37 bytes of markup each), then a word that fills the chunk
  // exactly (4,144 bytes), then a blank: the blank's byte comes when the
  // chunk has no room at all, and must go in after a flush.
  for (std::size_t hashes = 59; hashes <= 63; ++hashes) {
    const std::string text = std::string(hashes, '#') + std::string(4144 - 37 * hashes, 'w') + " x\n";
    EXPECT_EQ(FirstDifference(text), 0u) << hashes << " hashes";
    EXPECT_EQ(FirstPartsDifference(text), 0u) << hashes << " hashes";
  }
  for (std::size_t brackets = 100; brackets <= 150; ++brackets) {
    for (const std::string word : {"a", "gc", "car", "setq", "x1", "12"}) {
      const std::string text = std::string(brackets, '(') + word + " " + word + ")\r\n";
      EXPECT_EQ(FirstDifference(text), 0u) << brackets << " brackets, then " << word;
      EXPECT_EQ(FirstPartsDifference(text), 0u) << brackets << " brackets, then " << word;
      EXPECT_EQ(TokensProblemOf(text), "") << brackets << " brackets, then " << word;
    }
  }
}

// Number markup around letters of every UTF-8 length, well-formed or not,
// then every kind of byte after them: the markup closes after a whole
// letter and before a stray byte.
TEST(HighlighterEquivalence, NumbersBeforeLettersOfEveryLength) {
  const std::string numbers[] = {"6e", "1a", "0x1F", "12", "9_"};
  const std::string letters[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3\xA9\xA9", "\xC0\xA9",
                                 "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xA9", "\xC3"};
  const std::string after[] = {"", ")", " ", "a", "x", "1", "\"s\"", ";c", "#", "\xC3\xA9", "\r\n"};
  for (const std::string& number : numbers) {
    for (const std::string& letter : letters) {
      for (const std::string& next : after) {
        const std::string text = "(setq a " + number + letter + next + ")\n" + number + letter;
        EXPECT_EQ(FirstDifference(text), 0u) << text;
        EXPECT_EQ(TokensProblemOf(text), "") << text;
      }
    }
  }
}

TEST(HighlighterEquivalence, RealAutoLispFiles) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lsp") continue;
    const std::string text = ReadFileBytes(entry.path());
    EXPECT_EQ(FirstDifference(text), 0u) << entry.path();
    EXPECT_EQ(FirstDifference(text, LoadedKeywords(KeywordCase::any)), 0u) << entry.path() << " (any case)";
    EXPECT_EQ(TokensProblemOf(text), "") << entry.path();
    EXPECT_EQ(TokensProblemOf(text, KeywordCase::any), "") << entry.path() << " (any case)";
    EXPECT_EQ(FirstDifference(text, LoadedKeywords(), true), 0u) << entry.path() << " (block comments)";
    EXPECT_EQ(TokensProblemOf(text, KeywordCase::exact, true), "") << entry.path() << " (block comments)";
  }
}

}  // namespace
}  // namespace lspcolor::testing
