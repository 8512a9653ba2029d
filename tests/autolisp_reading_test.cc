// The autolisp reading: its tokens case by case, its lines in both markups
// against its tokens, and on real files against a reading of the test's
// own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/file_text.h"
#include "convert/page.h"
#include "text/source_text.h"
#include "convert/tokens.h"
#include "highlight/token_kinds.h"
#include "text/utf8_sequence.h"
#include "lexers/autolisp_lexer.h"
#include "lib/lspcolor.h"
#include "lspcolor_stylesheet.h"
#include "support/autolisp_check.h"

namespace lspcolor::testing {
namespace {

using namespace std::string_literals;

// The tokens of the C interface in the autolisp reading, as "kind:text"
// each; a parenthesis as "(1" with its depth.
std::vector<std::string> Named(const std::string& text) {
  lspcolor_options options = LSPCOLOR_OPTIONS_INIT;
  options.syntax = "autolisp";
  lspcolor_token* tokens = nullptr;
  size_t count = 0;
  EXPECT_EQ(lspcolor_tokens(text.data(), text.size(), &options, &tokens, &count), LSPCOLOR_OK);
  std::vector<std::string> named;
  for (size_t i = 0; i < count; ++i) {
    const int kind = LSPCOLOR_TOKEN_KIND(tokens[i].kind);
    const std::string bytes = text.substr(tokens[i].start, tokens[i].length);
    if (kind == LSPCOLOR_TOKEN_PARENTHESIS) {
      named.push_back(bytes + std::to_string(LSPCOLOR_TOKEN_DEPTH(tokens[i].kind)));
    } else {
      EXPECT_EQ(LSPCOLOR_TOKEN_DEPTH(tokens[i].kind), 0) << bytes;
      named.push_back(std::string(lspcolor_token_kind_name(static_cast<size_t>(kind))) + ":" + bytes);
    }
  }
  lspcolor_free(tokens);
  return named;
}

struct ReadingCase {
  const char* comment;
  std::string text;
  std::vector<std::string> expected;
};

TEST(AutolispReading, TakesTheTextApartAsTheReaderDoes) {
  const ReadingCase cases[] = {
      {"names with - : * are whole, built-ins in any case", "(write-line (Vla-Get-Name *obj*) c:x)",
       {"(1", "keyword:write-line", "plain: ", "(2", "keyword:Vla-Get-Name", "plain: ", "symbol:*obj*", ")2",
        "plain: ", "symbol:c:x", ")1"}},
      {"the arithmetic and comparison functions", "(/= (1+ a) (- b) (<= c 1))",
       {"(1", "keyword:/=", "plain: ", "(2", "keyword:1+", "plain: ", "symbol:a", ")2", "plain: ", "(2",
        "keyword:-", "plain: ", "symbol:b", ")2", "plain: ", "(2", "keyword:<=", "plain: ", "symbol:c",
        "plain: ", "number:1", ")2", ")1"}},
      {"a prefix alone is no built-in", "vla- vlax-x VLR-x",
       {"symbol:vla-", "plain: ", "keyword:vlax-x", "plain: ", "keyword:VLR-x"}},
      {"integers and reals", "12 -3 +4 2.5 .5 5. -1.5e-3 1e3 1E+3",
       {"number:12", "plain: ", "number:-3", "plain: ", "number:+4", "plain: ", "real:2.5", "plain: ", "real:.5",
        "plain: ", "real:5.", "plain: ", "real:-1.5e-3", "plain: ", "real:1e3", "plain: ", "real:1E+3"}},
      {"what reads as no number", "1+ 2pi 1e3d 1e - . .. +. 0x1F",
       {"keyword:1+", "plain: ", "symbol:2pi", "plain: ", "symbol:1e3d", "plain: ", "symbol:1e", "plain: ",
        "keyword:-", "plain: ", "operator:.", "plain: ", "symbol:..", "plain: ", "symbol:+.", "plain: ",
        "symbol:0x1F"}},
      {"a number before a comment stays a number", "(setq a 1);x\n2;|y|;3",
       {"(1", "keyword:setq", "plain: ", "symbol:a", "plain: ", "number:1", ")1", "comment:;x", "line-end:\n",
        "number:2", "block-comment:;|y|;", "number:3"}},
      {"T and nil in any case, as whole symbols only", "T nil NIL Nil tt nil2",
       {"constant:T", "plain: ", "constant:nil", "plain: ", "constant:NIL", "plain: ", "constant:Nil", "plain: ",
        "symbol:tt", "plain: ", "symbol:nil2"}},
      {"the name a defun defines, over blanks, comments and lines", "(defun c:MyCmd (/ a)\n(DEFUN-Q\n;c\n f ())",
       {"(1", "keyword:defun", "plain: ", "definition:c:MyCmd", "plain: ", "(2", "keyword:/", "plain: ",
        "symbol:a", ")2", "line-end:\n", "(2", "keyword:DEFUN-Q", "line-end:\n", "comment:;c", "line-end:\n",
        "plain: ", "definition:f", "plain: ", "(3", ")3", ")2"}},
      {"defun as data defines nothing", "'defun x (list defun y)",
       {"operator:'", "keyword:defun", "plain: ", "symbol:x", "plain: ", "(1", "keyword:list", "plain: ",
        "keyword:defun", "plain: ", "symbol:y", ")1"}},
      {"a dotted pair, quoted", "'(a . b)",
       {"operator:'", "(1", "symbol:a", "plain: ", "operator:.", "plain: ", "symbol:b", ")1"}},
      {"depth over lines; a ) that closes nothing says 0", "((\n))) (",
       {"(1", "(2", "line-end:\n", ")2", ")1", ")0", "plain: ", "(1"}},
      {"strings with their escapes, over a line end", "\"a\\\"b\\\\\" \"x\\ny\n\\101z\"",
       {"string:\"a", "escape:\\\"", "string:b", "escape:\\\\", "string:\"", "plain: ", "string:\"x",
        "escape:\\n", "string:y", "line-end:\n", "escape:\\101", "string:z\""}},
      {"an escape takes a whole UTF-8 character; a backslash at the line end stands alone",
       "\"\\\xC3\xA9\\\n\"",
       {"string:\"", "escape:\\\xC3\xA9", "escape:\\", "line-end:\n", "string:\""}},
      {"; and | and # inside strings and symbols", "\"a;b\" a|b #x a;c",
       {"string:\"a;b\"", "plain: ", "symbol:a|b", "plain: ", "symbol:#x", "plain: ", "symbol:a", "comment:;c"}},
      {"a ; at the line's end is a comment", "(princ);\n;",
       {"(1", "keyword:princ", ")1", "comment:;", "line-end:\n", "comment:;"}},
      {"block comments over lines; ;|; does not close its own", ";|;\nx|;y ;||;",
       {"block-comment:;|;", "line-end:\n", "block-comment:x|;", "symbol:y", "plain: ", "block-comment:;||;"}},
      {"an unclosed block runs to the end", "a ;| b\r\nc",
       {"symbol:a", "plain: ", "block-comment:;| b", "line-end:\r\n", "block-comment:c"}},
      {"blanks of every kind are plain; other bytes are symbols", "a\t\v\f\rb \x01 \xC3\xA9t\xFF",
       {"symbol:a", "plain:\t\v\f\r", "symbol:b", "plain: ", "symbol:\x01", "plain: ", "symbol:\xC3\xA9t\xFF"}},
      {"the text ends at its first NUL", "(car\0 x)"s, {"(1", "keyword:car"}},
      {"an empty text", "", {}},
  };
  for (const ReadingCase& row : cases) {
    SCOPED_TRACE(row.comment);
    EXPECT_EQ(Named(row.text), row.expected);
  }
}

// Every name of the list is built in, in any letter case, and what is one
// byte off a name (at its start, middle or end, or one byte longer or
// shorter) is built in only when the list has that too.
TEST(AutolispReading, BuiltinsAreTheListsNamesOnly) {
  std::set<std::string> names;
  for (std::size_t at = 0; at < kAutolispBuiltinList.size();) {
    std::size_t end = kAutolispBuiltinList.find('\n', at);
    if (end == std::string_view::npos) end = kAutolispBuiltinList.size();
    std::string name(kAutolispBuiltinList.substr(at, end - at));
    at = end + 1;
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty() && name[0] != ';') names.insert(name);
  }
  ASSERT_GT(names.size(), 100u);
  auto listed = [&names](std::string name) {
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return names.count(name) != 0 || (name.size() > 3 && name.rfind("vl", 0) == 0 &&
                                      ((name.rfind("vl-", 0) == 0 && name.size() > 3) ||
                                       (name.rfind("vla-", 0) == 0 && name.size() > 4) ||
                                       (name.rfind("vlax-", 0) == 0 && name.size() > 5) ||
                                       (name.rfind("vlr-", 0) == 0 && name.size() > 4)));
  };
  for (const std::string& name : names) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_TRUE(IsAutolispBuiltin(name)) << name;
    EXPECT_TRUE(IsAutolispBuiltin(upper)) << upper;
    std::vector<std::string> near = {name + "x", name + "-", name.substr(0, name.size() - 1)};
    for (std::size_t at : {std::size_t{0}, name.size() / 2, name.size() - 1}) {
      for (char c : {'q', 'Z', '1', '\xC3'}) {
        std::string changed = name;
        changed[at] = c;
        near.push_back(changed);
      }
    }
    for (const std::string& other : near) {
      if (other.empty()) continue;
      EXPECT_EQ(IsAutolispBuiltin(other), listed(other)) << other;
    }
  }
}

TEST(AutolispReading, NumbersAsTheReaderTakesThem) {
  const struct {
    std::string_view symbol;
    TokenKind kind;
  } cases[] = {
      {"0", TokenKind::number},       {"-0", TokenKind::number},      {"+12", TokenKind::number},
      {"1.", TokenKind::real},        {"-.5", TokenKind::real},       {"1.5e10", TokenKind::real},
      {"1.e3", TokenKind::real},      {"2E-3", TokenKind::real},      {"1e", TokenKind::symbol},
      {"1e+", TokenKind::symbol},     {"e3", TokenKind::symbol},      {".e3", TokenKind::symbol},
      {"1.5.5", TokenKind::symbol},   {"--1", TokenKind::symbol},     {"1-", TokenKind::symbol},
      {"+", TokenKind::symbol},       {"", TokenKind::symbol},        {"1,5", TokenKind::symbol},
  };
  for (const auto& row : cases) EXPECT_EQ(NumberKindOf(row.symbol), row.kind) << row.symbol;
}

TEST(AutolispReading, ClassMarkupIsTheTokensInTheirSpans) {
  const std::string longSymbol(300000, 'a');
  const std::string texts[] = {
      "(defun c:x (/ a) ; <&>\n  (princ \"a\\\"<b>&\")\n  'T)\n",
      "((((((((((1))))))))))",
      ";| a\n<b>\n|; x",
      "(setq " + longSymbol + " \"" + std::string(100000, '<') + "\n" + std::string(100000, '&') + "\")",
      std::string(";").append(200000, '"'),
      // Strings past 16 bytes go to the markup in parts, cut at the bytes
      // it escapes and at escapes: at either end, side by side, over line
      // ends, and around runs longer than a short token.
      "(princ \"&<b>\\\"x\\101 and more than sixteen bytes<\")\n(princ \"0123456789abcdef\\n\")",
      std::string("\"").append(200, 'x').append("&").append(70, 'y').append("\\\\\"<").append(65, 'z').append(">\"\""),
      std::string("(a \"plain text longer than sixteen\n&&\n").append(100, '-').append("\\\n<\") \"short &\" \"\""),
      std::string("\"").append(300000, 'q').append("&\\"),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(AutolispLines(text, "class"), ClassBlockFromTokens(text));
  }
}

TEST(AutolispReading, FontMarkupWrapsEachTokenInItsKindsTags) {
  EXPECT_EQ(AutolispLines("(defun f (x) \"a\\n\" nil 2.5 1 'x) ;c", "font"),
            "<FONT COLOR=\"#800000\">(</FONT><B><FONT COLOR=\"#0000FF\">defun</FONT></B> "
            "<B>f</B> <FONT COLOR=\"#800000\">(</FONT>x"
            "<FONT COLOR=\"#800000\">)</FONT> <FONT COLOR=\"#FF0000\">&quot;a<B>\\n</B>&quot;</FONT> "
            "<FONT COLOR=\"#0000FF\">nil</FONT> <FONT COLOR=\"#800080\">2.5</FONT> "
            "<FONT COLOR=\"#800080\">1</FONT> <FONT COLOR=\"#800000\">'</FONT>x<FONT COLOR=\"#800000\">)</FONT> "
            "<FONT COLOR=\"#008000\"><I>;c</I></FONT>\n");
}

TEST(AutolispReading, NumberedLinesHoldTheirTokens) {
  EXPECT_EQ(AutolispLines("(a\n\"b\n\"", "class", 1),
            "<pre class=\"lspcolor\"><code>"
            "<span class=\"lsp-line\" id=\"L1\"><a href=\"#L1\" data-line=\"1\" aria-label=\"Line 1\"></a>"
            "<span class=\"lsp-paren lsp-depth-1\">(</span>a</span>\n"
            "<span class=\"lsp-line\" id=\"L2\"><a href=\"#L2\" data-line=\"2\" aria-label=\"Line 2\"></a>"
            "<span class=\"lsp-string\">&quot;b</span></span>\n"
            "<span class=\"lsp-line\" id=\"L3\"><a href=\"#L3\" data-line=\"3\" aria-label=\"Line 3\"></a>"
            "<span class=\"lsp-string\">&quot;</span></span>\n"
            "</code></pre>\n");
}

// A long line goes out in writes of at most a block, in both markups.
TEST(AutolispReading, LongLinesGoOutInBlocks) {
  const std::string text =
      std::string("(").append(1 << 20, 'x').append(" \"").append(1 << 20, '&').append("\" ;").append(1 << 20, '<') + "\n";
  for (const Markup markup : {Markup::font, Markup::classes}) {
    Options options;
    options.syntax = Syntax::autolisp;
    options.markup = markup;
    static std::vector<std::size_t> writes;
    static std::string written;
    writes.clear();
    written.clear();
    Output output;
    output.write = [](std::string_view bytes) {
      writes.push_back(bytes.size());
      written.append(bytes);
      return 0;
    };
    ASSERT_TRUE(WritePageLines(options, FileText(text), output));
    for (std::size_t size : writes) EXPECT_LE(size, kOutputBlockSize);
    EXPECT_GT(writes.size(), 3u * (1 << 20) / kOutputBlockSize);
    lspcolor_options c = LSPCOLOR_OPTIONS_INIT;
    c.syntax = "autolisp";
    c.markup = markup == Markup::font ? "font" : "class";
    char* lines = nullptr;
    size_t length = 0;
    ASSERT_EQ(lspcolor_lines_with_options(text.data(), text.size(), &c, &lines, &length), LSPCOLOR_OK);
    EXPECT_TRUE(written == std::string_view(lines, length));
    lspcolor_free(lines);
  }
}

TEST(AutolispReading, TokensAgreeWithAReadingOfTheTestsOwn) {
  for (std::string_view text : {"(defun c:x (/ a) (setq a \"b\\\"c\") ;|x\ny|; 'a . 1.5)",
                                "\"a\\\n;|\n\"x ;| unclosed\n", "a;b\r\nc;|;d|;e\"\\101\"", "))((", ""}) {
    EXPECT_EQ(AutolispReadingProblem(text), "") << text;
  }
}

TEST(AutolispReading, RealAutoLispFiles) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int files = 0;
  int wrong = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    std::string extension = entry.path().extension().string();
    for (char& c : extension) c = static_cast<char>(c | 0x20);
    if (!entry.is_regular_file() || extension != ".lsp") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (StartsAsUtf16(bytes)) continue;  // its tokens count in its UTF-8; the tests of that convert it
    const std::string problem = AutolispReadingProblem(bytes);
    if (!problem.empty() && ++wrong <= 10) ADD_FAILURE() << entry.path() << ": " << problem;
    if (AutolispLines(bytes, "class") != ClassBlockFromTokens(bytes) && ++wrong <= 10) {
      ADD_FAILURE() << entry.path() << ": the class markup is not the tokens in their spans";
    }
  }
  EXPECT_GT(files, 1000);
  EXPECT_EQ(wrong, 0) << "of " << files << " files";
}

}  // namespace
}  // namespace lspcolor::testing

namespace lspcolor::testing {
namespace {

// The header's constants, the C interface's names and classes, and the
// stylesheet, against the one table of kinds.
TEST(TokenKinds, EveryFrontEndsNamesComeFromTheTable) {
#define LSPCOLOR_KIND_ROW(constant) {constant, #constant}
  const struct {
    int value;
    std::string_view constant;
  } header[] = {
      LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_PLAIN),         LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_KEYWORD),
      LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_HASH),          LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_COMMENT),
      LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_STRING),        LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_NUMBER),
      LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_OPERATOR),      LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_LINE_END),
      LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_CONSTANT),      LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_DEFINITION),
      LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_PARENTHESIS),   LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_ESCAPE),
      LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_REAL),          LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_BLOCK_COMMENT),
      LSPCOLOR_KIND_ROW(LSPCOLOR_TOKEN_SYMBOL),
  };
#undef LSPCOLOR_KIND_ROW
  ASSERT_EQ(std::size(header), kTokenKindCount);
  ASSERT_EQ(lspcolor_token_kind_count(), kTokenKindCount);
  for (const auto& row : header) {
    SCOPED_TRACE(std::string(row.constant));
    ASSERT_GE(row.value, 0);
    const auto kind = static_cast<std::size_t>(row.value);
    ASSERT_LT(kind, kTokenKindCount);
    EXPECT_EQ(kTokenKindRows[kind].constant, row.constant);
    EXPECT_STREQ(lspcolor_token_kind_name(kind), std::string(kTokenKindRows[kind].name).c_str());
    const std::string_view css = lspcolor_token_kind_class(kind);
    EXPECT_EQ(css, kTokenKindRows[kind].cssClass);
    EXPECT_FALSE(std::string_view(lspcolor_token_kind_pygments_type(kind)).empty());
    // Each class is coloured by the stylesheet, which the class pages
    // carry inline.
    if (!css.empty()) {
      EXPECT_NE(kStylesheet.find(".lspcolor ." + std::string(css) + " {"), std::string_view::npos);
    }
  }
  EXPECT_EQ(lspcolor_token_kind_name(kTokenKindCount), nullptr);
  EXPECT_EQ(lspcolor_token_kind_class(kTokenKindCount), nullptr);
  EXPECT_EQ(lspcolor_token_kind_pygments_type(kTokenKindCount), nullptr);
}

}  // namespace
}  // namespace lspcolor::testing
