#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "highlight/char_class.h"
#include "highlight/line_highlighter.h"
#include "highlight/word_scan.h"
#include "support/reference_highlighter.h"

namespace lspcolor {
namespace {

using testing::LoadedKeywords;

std::string Highlight(std::string_view line, HighlightState& state) {
  std::string out;
  HighlightLine(line, state, LoadedKeywords(), out);
  return out;
}

// Between lines only inString and inNumber may carry anything.
void ExpectLineEndState(const HighlightState& state) {
  EXPECT_FALSE(state.inComment);
  EXPECT_FALSE(state.commentOpen);
  EXPECT_FALSE(state.inWord);
  EXPECT_FALSE(state.stringOpening);
  EXPECT_TRUE(state.word.empty());
}

enum Carry { kNothing, kString, kNumber };

struct LineCase {
  const char* comment;
  Carry before;
  std::string_view line;
  std::string_view expected;
  Carry after;
};

const LineCase kLineCases[] = {
    // --- words, keywords, operators
    {"keyword, plain words split by a colon, one markup per bracket", kNothing, "(defun c:test ()",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">defun</FONT></B> c:test <FONT COLOR="#800000">(</FONT><FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"the keyword test is case-sensitive", kNothing, "(DEFUN f ()",
     R"x(<FONT COLOR="#800000">(</FONT>DEFUN f <FONT COLOR="#800000">(</FONT><FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"a digit inside a word belongs to the word", kNothing, "(prin1 x)",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">prin1</FONT></B> x<FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"underscore word and a number", kNothing, "(setq x_1 10)",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">setq</FONT></B> x_1 <FONT COLOR="#800080">10</FONT><FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"a word never starts with a digit", kNothing, "(1+ x)",
     R"x(<FONT COLOR="#800000">(</FONT><FONT COLOR="#800080">1</FONT><FONT COLOR="#800000">+</FONT> x<FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"atoms-family is two plain words around an operator", kNothing, "atoms-family",
     R"x(atoms<FONT COLOR="#800000">-</FONT>family)x", kNothing},
    {"every operator byte gets markup of its own", kNothing, "*+=^",
     R"x(<FONT COLOR="#800000">*</FONT><FONT COLOR="#800000">+</FONT><FONT COLOR="#800000">=</FONT><FONT COLOR="#800000">^</FONT>)x",
     kNothing},

    // --- numbers
    {"the decimal point closes a number", kNothing, "(setq pi2 (* 3.14 2))",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">setq</FONT></B> pi2 <FONT COLOR="#800000">(</FONT><FONT COLOR="#800000">*</FONT> <FONT COLOR="#800080">3</FONT>.<FONT COLOR="#800080">14</FONT> <FONT COLOR="#800080">2</FONT><FONT COLOR="#800000">)</FONT><FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"an exponent leaves number markup open around a word and an operator", kNothing, "(setq d 2.5e-3)",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">setq</FONT></B> d <FONT COLOR="#800080">2</FONT>.<FONT COLOR="#800080">5e<FONT COLOR="#800000">-</FONT>3</FONT><FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"hex-looking number: the bracket lands inside, the line end closes", kNothing, "(setq n 0x1F)",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">setq</FONT></B> n <FONT COLOR="#800080">0x1F<FONT COLOR="#800000">)</FONT></FONT>)x",
     kNothing},
    {"a blank ending the word stays inside; a later hex digit joins", kNothing, "0x1F 2",
     R"x(<FONT COLOR="#800080">0x1F 2</FONT>)x", kNothing},
    {"hex letters right after a digit stay in the number", kNothing, "1F)",
     R"x(<FONT COLOR="#800080">1F<FONT COLOR="#800000">)</FONT></FONT>)x", kNothing},
    {"a hex tail at the line end keeps the number open", kNothing, "1F", R"x(<FONT COLOR="#800080">1F)x", kNumber},
    {"a line ending inside a word keeps number markup open", kNothing, "0x1F",
     R"x(<FONT COLOR="#800080">0x1F)x", kNumber},
    {"carried number markup closes at the first other byte", kNumber, "(x)",
     R"x(</FONT><FONT COLOR="#800000">(</FONT>x<FONT COLOR="#800000">)</FONT>)x", kNothing},
    {"a keyword written inside number markup", kNothing, "1abs",
     R"x(<FONT COLOR="#800080">1<B><FONT COLOR="#0000FF">abs</FONT></B>)x", kNumber},
    {"carried number markup closes on an empty line", kNumber, "", "</FONT>", kNothing},
    {"carried number markup stays open over hex digits", kNumber, "12",
     R"x(12</FONT>)x", kNothing},
    {"a letter beyond f closes the number first", kNothing, "1g",
     R"x(<FONT COLOR="#800080">1</FONT>g)x", kNothing},
    {"an 8-bit byte is no hex digit", kNothing, "12\xE9",
     "<FONT COLOR=\"#800080\">12</FONT>\xE9", kNothing},
    {"number markup running into a comment nests irregularly", kNothing, "1a;b c",
     R"x(<FONT COLOR="#800080">1a<FONT COLOR="#008000"><I>;b</FONT> c</I></FONT>)x", kNothing},
    {"number markup running into a string", kNothing, "1a\"b c\"",
     R"x(<FONT COLOR="#800080">1a<FONT COLOR="#FF0000">&quot;b</FONT> c&quot;</FONT>)x", kNothing},

    // --- strings and escapes
    {"a string left open at the line end", kNothing, "(princ \"one",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">princ</FONT></B> <FONT COLOR="#FF0000">&quot;one)x",
     kString},
    {"the carried string closes on the next line", kString, "two\")",
     R"x(two&quot;</FONT><FONT COLOR="#800000">)</FONT>)x", kNothing},
    {"an empty line inside a string adds nothing", kString, "", "", kString},
    {"inside a string: no words, numbers, operator markup, hash or comment", kString, "defun 12 (+ #;x",
     R"x(defun 12 (+ #;x)x", kString},
    {"escaped quotes stay inside the string", kNothing, R"x((princ "say \"hi\""))x",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">princ</FONT></B> <FONT COLOR="#FF0000">&quot;say \&quot;hi\&quot;&quot;</FONT><FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"two backslashes do not escape", kNothing, R"x((setq s "\\"))x",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">setq</FONT></B> s <FONT COLOR="#FF0000">&quot;\\&quot;</FONT><FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"three backslashes do not escape either: only two bytes are looked at", kNothing,
     R"x((setq s "a\\\"b"))x",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">setq</FONT></B> s <FONT COLOR="#FF0000">&quot;a\\\&quot;</FONT>b<FONT COLOR="#FF0000">&quot;))x",
     kString},
    {"an escaped quote outside strings opens nothing", kNothing, "\\\"x", "\\&quot;x", kNothing},
    {"two backslashes first in the line: the quote opens a string", kNothing, R"x(\\"a" b)x",
     R"x(\\<FONT COLOR="#FF0000">&quot;a&quot;</FONT> b)x", kNothing},
    {"a quote at the first position of a carried string closes it", kString, "\"",
     R"x(&quot;</FONT>)x", kNothing},
    {"a semicolon inside a string", kNothing, "\"a;b\"",
     R"x(<FONT COLOR="#FF0000">&quot;a;b&quot;</FONT>)x", kNothing},
    {"entities inside a string, hash copied", kNothing, R"x((setq s "a<b&c>#"))x",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">setq</FONT></B> s <FONT COLOR="#FF0000">&quot;a&lt;b&amp;c&gt;#&quot;</FONT><FONT COLOR="#800000">)</FONT>)x",
     kNothing},

    // --- comments
    {"a comment after code", kNothing, "(setq x 1) ; set x",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">setq</FONT></B> x <FONT COLOR="#800080">1</FONT><FONT COLOR="#800000">)</FONT> <FONT COLOR="#008000"><I>; set x</I></FONT>)x",
     kNothing},
    {"a comment from the first column", kNothing, "; x", R"x(<FONT COLOR="#008000"><I>; x</I></FONT>)x",
     kNothing},
    {"later semicolons are plain comment text", kNothing, ";;; header",
     R"x(<FONT COLOR="#008000"><I>;;; header</I></FONT>)x", kNothing},
    {"a semicolon ending its line starts no comment", kNothing, "(setq x 1);",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">setq</FONT></B> x <FONT COLOR="#800080">1</FONT><FONT COLOR="#800000">)</FONT>;)x",
     kNothing},
    {"a lone semicolon", kNothing, ";", ";", kNothing},
    {"two semicolons are a comment", kNothing, ";;", R"x(<FONT COLOR="#008000"><I>;;</I></FONT>)x", kNothing},
    {"a word right before a comment is flushed first", kNothing, "car;x",
     R"x(<B><FONT COLOR="#0000FF">car</FONT></B><FONT COLOR="#008000"><I>;x</I></FONT>)x", kNothing},
    {"entities and quotes in a comment change nothing", kNothing, "; a < b & \"q\" #1",
     R"x(<FONT COLOR="#008000"><I>; a &lt; b &amp; &quot;q&quot; #1</I></FONT>)x", kNothing},
    {"a comment never opens a string for the next line", kNothing, "; \"open",
     R"x(<FONT COLOR="#008000"><I>; &quot;open</I></FONT>)x", kNothing},

    // --- entities, hash, other bytes
    {"comparison operators as entities", kNothing, "(if (< a b) (> c d))",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">if</FONT></B> <FONT COLOR="#800000">(</FONT><FONT COLOR="#800000">&lt;</FONT> a b<FONT COLOR="#800000">)</FONT> <FONT COLOR="#800000">(</FONT><FONT COLOR="#800000">&gt;</FONT> c d<FONT COLOR="#800000">)</FONT><FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"ampersand as an operator", kNothing, "a & b", R"x(a <FONT COLOR="#800000">&amp;</FONT> b)x", kNothing},
    {"the hash sign: bold inside the font tags", kNothing, "#", R"x(<FONT COLOR="#0000FF"><B>#</B></FONT>)x",
     kNothing},
    {"the apostrophe is plain", kNothing, "(setq l '(1 2))",
     R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">setq</FONT></B> l '<FONT COLOR="#800000">(</FONT><FONT COLOR="#800080">1</FONT> <FONT COLOR="#800080">2</FONT><FONT COLOR="#800000">)</FONT><FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"the slash is plain", kNothing, "(/ 6 2)",
     R"x(<FONT COLOR="#800000">(</FONT>/ <FONT COLOR="#800080">6</FONT> <FONT COLOR="#800080">2</FONT><FONT COLOR="#800000">)</FONT>)x",
     kNothing},
    {"tab, carriage return and 8-bit bytes are copied", kNothing, "\tx\r\xE9\x7F", "\tx\r\xE9\x7F", kNothing},
    {"an empty line with nothing carried", kNothing, "", "", kNothing},
    // --- number markup closes after a UTF-8 letter, never inside it
    {"a two-byte letter in number markup", kNothing, "6e\xC3\xA9)",
     "<FONT COLOR=\"#800080\">6e\xC3\xA9</FONT><FONT COLOR=\"#800000\">)</FONT>", kNothing},
    {"a four-byte letter in number markup", kNothing, "1a\xF0\x9F\x98\x80 x",
     "<FONT COLOR=\"#800080\">1a\xF0\x9F\x98\x80</FONT> x", kNothing},
    {"a stray continuation byte after the letter stays outside", kNothing, "1a\xC3\xA9\xA9",
     "<FONT COLOR=\"#800080\">1a\xC3\xA9</FONT>\xA9", kNothing},
    {"an ill-formed pair is left as it was", kNothing, "1a\xC0\xA9",
     "<FONT COLOR=\"#800080\">1a\xC0</FONT>\xA9", kNothing},
    {"a letter cut short by the line end", kNothing, "1a\xE2\x82",
     "<FONT COLOR=\"#800080\">1a\xE2</FONT>\x82", kNothing},
};

TEST(HighlightLine, LineCases) {
  for (const LineCase& row : kLineCases) {
    SCOPED_TRACE(row.comment);
    HighlightState state;
    state.inString = row.before == kString;
    state.inNumber = row.before == kNumber;
    EXPECT_EQ(Highlight(row.line, state), row.expected);
    EXPECT_EQ(state.inString, row.after == kString);
    EXPECT_EQ(state.inNumber, row.after == kNumber);
    ExpectLineEndState(state);
  }
}

// A word past every keyword goes out in parts as it is collected: each
// part in order, no byte lost or repeated, whatever the letters.
TEST(HighlightLine, ALongWordKeepsEveryByteInOrder) {
  for (const std::string& word : {std::string("b").append(4999, 'a'), std::string("b").append(4999, 'a').append("c"),
                                  std::string("q").append(9000, 'x').append("setq")}) {
    SCOPED_TRACE(word.size());
    HighlightState state;
    EXPECT_EQ(Highlight(word, state), word);
  }
}

// With built-in names matched in any letter case, only words change: each
// keeps its bytes inside the keyword markup.
TEST(HighlightLine, NamesInAnyLetterCase) {
  const struct {
    std::string_view line;
    std::string_view expected;
  } cases[] = {
      {"(SETQ x (Car y))",
       R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">SETQ</FONT></B> x <FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">Car</FONT></B> y<FONT COLOR="#800000">)</FONT><FONT COLOR="#800000">)</FONT>)x"},
      {"(DEFUN C:Test ()", R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">DEFUN</FONT></B> C:Test <FONT COLOR="#800000">(</FONT><FONT COLOR="#800000">)</FONT>)x"},
      {"boole BOOLE", R"x(<B><FONT COLOR="#0000FF">boole</FONT></B> <B><FONT COLOR="#0000FF">BOOLE</FONT></B>)x"},
      {"SETQQ _SETQ Setq_", "SETQQ _SETQ Setq_"},
      {"\"SETQ\" ; SETQ", R"x(<FONT COLOR="#FF0000">&quot;SETQ&quot;</FONT> <FONT COLOR="#008000"><I>; SETQ</I></FONT>)x"},
      {"1ABS", R"x(<FONT COLOR="#800080">1<B><FONT COLOR="#0000FF">ABS</FONT></B>)x"},
  };
  for (const auto& row : cases) {
    HighlightState state;
    std::string out;
    HighlightLine(row.line, state, LoadedKeywords(KeywordCase::any), out);
    EXPECT_EQ(out, row.expected) << row.line;
  }
}

TEST(HighlightLine, AppendsToWhatTheBufferHolds) {
  HighlightState state;
  std::string out = "kept:";
  HighlightLine("(", state, LoadedKeywords(), out);
  EXPECT_EQ(out, R"x(kept:<FONT COLOR="#800000">(</FONT>)x");
}

TEST(HighlightLine, OneStateCarriesAStringOverSeveralLines) {
  HighlightState state;
  std::vector<std::string> outputs;
  for (std::string_view line : {"(princ \"a", "", "b;c", "d\") ; done"}) outputs.push_back(Highlight(line, state));
  EXPECT_EQ(outputs[0],
            R"x(<FONT COLOR="#800000">(</FONT><B><FONT COLOR="#0000FF">princ</FONT></B> <FONT COLOR="#FF0000">&quot;a)x");
  EXPECT_EQ(outputs[1], "");
  EXPECT_EQ(outputs[2], "b;c");
  EXPECT_EQ(outputs[3],
            R"x(d&quot;</FONT><FONT COLOR="#800000">)</FONT> <FONT COLOR="#008000"><I>; done</I></FONT>)x");
  EXPECT_FALSE(state.inString);
}

TEST(CharClass, EveryByteHasTheRightClass) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    CharClass expected = CharClass::Other;
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_') expected = CharClass::WordChar;
    if (byte >= '0' && byte <= '9') expected = CharClass::Digit;
    if (std::string_view("&()*+-<=>^").find(c) != std::string_view::npos) expected = CharClass::Operator;
    if (byte == '"') expected = CharClass::Quote;
    if (byte == '#') expected = CharClass::Hash;
    if (byte == ';') expected = CharClass::Semicolon;
    EXPECT_EQ(ClassOf(c), expected) << byte;
  }
}

// Every path must stop at the first byte that is neither WordChar nor Digit,
// whatever its value, at each offset of a vector and after any start
// alignment, also in a tail shorter than a vector, read with bytes before
// it or without; a stop byte before `from` must not count.
TEST(WordScan, EveryPathStopsAtTheFirstByteOffAWord) {
  using Finder = const char* (*)(const char*, const char*, const char*);
  std::vector<std::pair<const char*, Finder>> finders = {
      {"portable", [](const char*, const char* from, const char* end) { return detail::FindWordEndPortable(from, end); }},
      {"default", &FindWordEnd}};
#if defined(LSPCOLOR_SCAN16)
  finders.emplace_back("sixteen at a time", &detail::FindWordEndBy16);
#endif
  std::string word(96, 'a');
  for (std::size_t i = 0; i < word.size(); ++i) word[i] = "aZ9_zA0m"[i % 8];
  for (auto [name, find] : finders) {
    SCOPED_TRACE(name);
    for (int byte = 0; byte < 256; ++byte) {
      const CharClass cls = ClassOf(static_cast<char>(byte));
      const bool onWord = cls == CharClass::WordChar || cls == CharClass::Digit;
      EXPECT_EQ(IsWordByte(static_cast<char>(byte)), onWord) << byte;
      for (std::size_t start = 0; start < 16; ++start) {
        for (std::size_t at : {0, 1, 7, 15, 16, 17, 31, 40}) {
          for (std::size_t tail : {24, 3, 1}) {  // bytes from the tested one to the end
            std::string text = word;
            text[start + at] = static_cast<char>(byte);
            if (tail > 20) text[start + at + 20] = ' ';  // a later stop must not win
            if (start > 0) text[start - 1] = ' ';        // nor an earlier one
            const char* from = text.data() + start;
            const char* end = from + at + tail;
            const std::size_t expected = onWord ? at + (tail > 20 ? 20 : tail) : at;
            const char* const whole = text.data();
            for (const char* readable : {from, whole}) {
              ASSERT_EQ(static_cast<std::size_t>(find(readable, from, end) - from), expected)
                  << byte << " " << start << " " << at << " " << tail;
            }
          }
        }
      }
    }
    const char* from = word.data() + 3;
    EXPECT_EQ(find(from, from, from + 50), from + 50);  // a word up to the end
    EXPECT_EQ(find(word.data(), from, from), from);     // nothing to scan
  }
}

}  // namespace
}  // namespace lspcolor
