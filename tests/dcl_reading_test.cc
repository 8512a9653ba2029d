// The dcl reading: its tokens case by case, its lines in both markups
// against its tokens, and on real dialogs against a reading of the test's
// own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "text/file_text.h"
#include "text/source_text.h"
#include "lexers/dcl_lexer.h"
#include "lib/lspcolor.h"
#include "support/autolisp_check.h"
#include "support/dcl_check.h"

namespace lspcolor::testing {
namespace {

using namespace std::string_literals;

// The tokens of the C interface in the dcl reading, as "kind:text" each; a
// brace as "{1" with its depth.
std::vector<std::string> Named(const std::string& text) {
  lspcolor_options options = LSPCOLOR_OPTIONS_INIT;
  options.syntax = "dcl";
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

TEST(DclReading, TakesADialogApartByWhereEachWordStands) {
  const ReadingCase cases[] = {
      {"a dialog: its name defined, its type a tile, an attribute and its string",
       "numinc : dialog { label = \"Numbers\"; }",
       {"definition:numinc", "plain: ", "operator::", "plain: ", "keyword:dialog", "plain: ", "{1", "plain: ",
        "symbol:label", "plain: ", "operator:=", "plain: ", "string:\"Numbers\"", "operator:;", "plain: ", "}1"}},
      {"no blanks needed; a tile placed inside, its braces one deeper", "d:dialog{:row{key=\"r\";}}",
       {"definition:d", "operator::", "keyword:dialog", "{1", "operator::", "keyword:row", "{2", "symbol:key",
        "operator:=", "string:\"r\"", "operator:;", "}2", "}1"}},
      {"a prototype of the file's own, defined and then placed", "btn : button { width = 12; }\n: btn { }",
       {"definition:btn", "plain: ", "operator::", "plain: ", "keyword:button", "plain: ", "{1", "plain: ",
        "symbol:width", "plain: ", "operator:=", "plain: ", "number:12", "operator:;", "plain: ", "}1",
        "line-end:\n", "operator::", "plain: ", "symbol:btn", "plain: ", "{1", "plain: ", "}1"}},
      {"the type after a colon over a line end and a comment", "x :\n/* c */ edit_box",
       {"definition:x", "plain: ", "operator::", "line-end:\n", "block-comment:/* c */", "plain: ",
        "keyword:edit_box"}},
      {"right after a colon a word is a type wherever it stands", "a :\n/* c */ b : true",
       {"definition:a", "plain: ", "operator::", "line-end:\n", "block-comment:/* c */", "plain: ", "symbol:b",
        "plain: ", "operator::", "plain: ", "symbol:true"}},
      {"tiles placed without attributes; tile names are read in their case", "spacer_1; ok_cancel;OK_CANCEL;",
       {"keyword:spacer_1", "operator:;", "plain: ", "keyword:ok_cancel", "operator:;", "symbol:OK_CANCEL",
        "operator:;"}},
      {"an attribute named as a tile is an attribute", "text = \"a\"; : text { }",
       {"symbol:text", "plain: ", "operator:=", "plain: ", "string:\"a\"", "operator:;", "plain: ", "operator::",
        "plain: ", "keyword:text", "plain: ", "{1", "plain: ", "}1"}},
      {"values: integers, reals, true and false, a word of the language", "w=20;h=2.5;x=-1;f=true;g=false;a=left;",
       {"symbol:w", "operator:=", "number:20", "operator:;", "symbol:h", "operator:=", "real:2.5", "operator:;",
        "symbol:x", "operator:=", "number:-1", "operator:;", "symbol:f", "operator:=", "constant:true",
        "operator:;", "symbol:g", "operator:=", "constant:false", "operator:;", "symbol:a", "operator:=",
        "symbol:left", "operator:;"}},
      {"@include and its file", "@include \"base.dcl\"",
       {"keyword:@include", "plain: ", "string:\"base.dcl\""}},
      {"strings with their escapes; one left open ends with its line", "l=\"a\\\"b\\\\\\n\";\"open\\\nx",
       {"symbol:l", "operator:=", "string:\"a", "escape:\\\"", "string:b", "escape:\\\\", "escape:\\n",
        "string:\"", "operator:;", "string:\"open", "escape:\\", "line-end:\n", "symbol:x"}},
      {"an escape takes a whole UTF-8 character", "\"\\\xC3\xA9\"", {"string:\"", "escape:\\\xC3\xA9", "string:\""}},
      {"comments: to the line end, and blocks over lines; /*/ does not close itself",
       "a // b { \"\nc /*/ d\n*/e/**/f",
       {"symbol:a", "plain: ", "comment:// b { \"", "line-end:\n", "symbol:c", "plain: ", "block-comment:/*/ d",
        "line-end:\n", "block-comment:*/", "symbol:e", "block-comment:/**/", "symbol:f"}},
      {"a slash that opens no comment is a word's", "a/b / c",
       {"symbol:a/b", "plain: ", "symbol:/", "plain: ", "symbol:c"}},
      {"an unclosed block runs to the end", "x /* a\r\nb",
       {"symbol:x", "plain: ", "block-comment:/* a", "line-end:\r\n", "block-comment:b"}},
      {"depth over lines; a } that closes nothing says 0", "{\n{}}} {",
       {"{1", "line-end:\n", "{2", "}2", "}1", "}0", "plain: ", "{1"}},
      {"the name and its colon must share a line", "name\n: dialog",
       {"symbol:name", "line-end:\n", "operator::", "plain: ", "keyword:dialog"}},
      {"blanks of every kind are plain; other bytes make words", "a\t\v\f\rb \x01(x) \xC3\xA9t",
       {"symbol:a", "plain:\t\v\f\r", "symbol:b", "plain: ", "symbol:\x01(x)", "plain: ", "symbol:\xC3\xA9t"}},
      {"the text ends at its first NUL", "row\0;"s, {"keyword:row"}},
      {"an empty text", "", {}},
  };
  for (const ReadingCase& row : cases) {
    SCOPED_TRACE(row.comment);
    EXPECT_EQ(Named(row.text), row.expected);
  }
}

TEST(DclReading, TileTypesAreAutoCadsOwn) {
  for (std::string_view type : {"boxed_radio_column", "image_button", "list_box", "popup_list", "slider", "errtile",
                                "ok_cancel_help_errtile", "ok_only", "concatenation"}) {
    EXPECT_TRUE(IsDclTileType(type)) << type;
  }
  for (std::string_view word : {"Dialog", "label", "key", "box", "row_", "", "dialogs"}) {
    EXPECT_FALSE(IsDclTileType(word)) << word;
  }
}

const char kDialog[] =
    "// <the> & dialog\r\n"
    "ask : dialog {\n"
    "  label = \"Say \\\"<b>&\\\"\";\n"
    "  : row { : edit_box { key = \"n\"; edit_width = 5.5; is_default = true; } }\n"
    "  /* two\n"
    "     lines */ ok_cancel;\n"
    "}\n";

TEST(DclReading, ClassMarkupIsTheTokensInTheirSpans) {
  const std::string texts[] = {
      kDialog,
      "{{{{{{{{{{x}}}}}}}}}}",
      "a = \"" + std::string(200000, '<') + "\";\nb" + std::string(300000, 'b') + " : dialog",
      "/*" + std::string(100000, '&'),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(ReadingLines(text, "dcl", "class"), ClassBlockFromTokens(text, "dcl"));
  }
  EXPECT_EQ(ReadingLines("d : dialog {\n}", "dcl", "class", 1),
            "<pre class=\"lspcolor\"><code>"
            "<span class=\"lsp-line\" id=\"L1\"><a href=\"#L1\" data-line=\"1\" aria-label=\"Line 1\"></a>"
            "<span class=\"lsp-definition\">d</span> <span class=\"lsp-operator\">:</span> "
            "<span class=\"lsp-keyword\">dialog</span> <span class=\"lsp-paren lsp-depth-1\">{</span></span>\n"
            "<span class=\"lsp-line\" id=\"L2\"><a href=\"#L2\" data-line=\"2\" aria-label=\"Line 2\"></a>"
            "<span class=\"lsp-paren lsp-depth-1\">}</span></span>\n"
            "</code></pre>\n");
}

TEST(DclReading, FontMarkupWrapsEachTokenInItsKindsTags) {
  EXPECT_EQ(ReadingLines("b : button { label = \"&\\n\"; width = 2.5; fixed_width = true; } // c", "dcl", "font"),
            "<B>b</B> <FONT COLOR=\"#800000\">:</FONT> <B><FONT COLOR=\"#0000FF\">button</FONT></B> "
            "<FONT COLOR=\"#800000\">{</FONT> label <FONT COLOR=\"#800000\">=</FONT> "
            "<FONT COLOR=\"#FF0000\">&quot;&amp;<B>\\n</B>&quot;</FONT><FONT COLOR=\"#800000\">;</FONT> width "
            "<FONT COLOR=\"#800000\">=</FONT> <FONT COLOR=\"#800080\">2.5</FONT><FONT COLOR=\"#800000\">;</FONT> "
            "fixed_width <FONT COLOR=\"#800000\">=</FONT> <FONT COLOR=\"#0000FF\">true</FONT>"
            "<FONT COLOR=\"#800000\">;</FONT> <FONT COLOR=\"#800000\">}</FONT> "
            "<FONT COLOR=\"#008000\"><I>// c</I></FONT>\n");
}

TEST(DclReading, TokensAgreeWithAReadingOfTheTestsOwn) {
  for (const char* text : {kDialog, "a:b:c d = e : f;\n:\n/* x */ g : h", "x \"a\\\r\n:y",
                                "}}{{ /*/ */ /*", "a/b//c\n\"\\", ""}) {
    EXPECT_EQ(DclReadingProblem(text), "") << text;
  }
}

// The .dcl files the corpus holds, in both markups and against the test's
// own reading.
TEST(DclReading, RealDclFiles) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int files = 0;
  int wrong = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    std::string extension = entry.path().extension().string();
    for (char& c : extension) c = static_cast<char>(c | 0x20);
    if (!entry.is_regular_file() || extension != ".dcl") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (StartsAsUtf16(bytes)) continue;  // its tokens count in its UTF-8
    const std::string problem = DclReadingProblem(bytes);
    if (!problem.empty() && ++wrong <= 10) ADD_FAILURE() << entry.path() << ": " << problem;
    if (ReadingLines(bytes, "dcl", "class") != ClassBlockFromTokens(bytes, "dcl") && ++wrong <= 10) {
      ADD_FAILURE() << entry.path() << ": the class markup is not the tokens in their spans";
    }
  }
  if (files == 0) GTEST_SKIP() << "the corpus at " << corpus << " holds no .dcl file";
  EXPECT_EQ(wrong, 0) << "of " << files << " files";
}

// The dialogs that the corpus's AutoLISP files write out as lists of
// strings, read as the .dcl files they become.
TEST(DclReading, DialogsThatRealLispFilesWrite) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int files = 0;
  int dialogs = 0;
  int wrong = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    std::string extension = entry.path().extension().string();
    for (char& c : extension) c = static_cast<char>(c | 0x20);
    if (!entry.is_regular_file() || extension != ".lsp") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (StartsAsUtf16(bytes)) continue;
    const std::string dcl = DialogsWrittenBy(bytes);
    if (dcl.empty()) continue;
    ++files;
    // Each "dialog" with a ":" before it, over blanks.
    for (std::size_t at = 0; (at = dcl.find("dialog", at)) != std::string::npos; ++at) {
      std::size_t before = at;
      while (before > 0 && (dcl[before - 1] == ' ' || dcl[before - 1] == '\t')) --before;
      if (before > 0 && dcl[before - 1] == ':') ++dialogs;
    }
    const std::string problem = DclReadingProblem(dcl);
    if (!problem.empty() && ++wrong <= 10) ADD_FAILURE() << entry.path() << ": " << problem;
    if (ReadingLines(dcl, "dcl", "class") != ClassBlockFromTokens(dcl, "dcl") && ++wrong <= 10) {
      ADD_FAILURE() << entry.path() << ": the class markup is not the tokens in their spans";
    }
  }
  EXPECT_GT(files, 3);
  EXPECT_GT(dialogs, 40);
  EXPECT_EQ(wrong, 0) << "of " << files << " files";
}

}  // namespace
}  // namespace lspcolor::testing
