#include <gtest/gtest.h>

#include "driver/page_frame.h"

namespace lspcolor {
namespace {

TEST(PageFrame, PrologueWithoutBackground) {
  const std::array<std::string, 13> expected = {
      "<HTML>",
      "<HEAD>",
      "<TITLE>demo.lsp</TITLE>",
      "</HEAD>",
      "<BODY >",
      "<CENTER><H1>demo.lsp</H1></CENTER>",
      "<SCRIPT LANGUAGE=\"JavaScript\">",
      "<!--  Hide script contents from old browsers",
      "document.write(\"Last Modified: \" + document.lastModified)",
      "// End hiding of contents from old browsers  -->",
      "</SCRIPT>",
      "<HR SIZE=5>",
      "<PRE>",
  };
  EXPECT_EQ(PrologueLines("demo.lsp", ""), expected);
}

struct FrameCase {
  const char* comment;
  std::string_view sourceFile;
  std::string_view background;
  std::string_view title;  // line 3
  std::string_view body;   // line 5
  std::string_view heading;  // line 6
};

TEST(PageFrame, TitleBodyAndHeading) {
  const FrameCase cases[] = {
      {"a background image", "demo.lsp", "paper.gif", "<TITLE>demo.lsp</TITLE>",
       "<BODY BACKGROUND=\"paper.gif\">", "<CENTER><H1>demo.lsp</H1></CENTER>"},
      {"one blank counts as a background", "demo.lsp", " ", "<TITLE>demo.lsp</TITLE>", "<BODY BACKGROUND=\" \">",
       "<CENTER><H1>demo.lsp</H1></CENTER>"},
      {"folders, extension and case kept", "lisp\\Demo.LSP", "", "<TITLE>lisp\\Demo.LSP</TITLE>", "<BODY >",
       "<CENTER><H1>lisp\\Demo.LSP</H1></CENTER>"},
      {"reserved bytes in the file name become entities", "a&b<i>\".lsp", "",
       "<TITLE>a&amp;b&lt;i&gt;&quot;.lsp</TITLE>", "<BODY >",
       "<CENTER><H1>a&amp;b&lt;i&gt;&quot;.lsp</H1></CENTER>"},
      {"a quote cannot leave the BACKGROUND attribute", "x.lsp", "a.gif\" onload=\"alert(1)",
       "<TITLE>x.lsp</TITLE>", "<BODY BACKGROUND=\"a.gif&quot; onload=&quot;alert(1)\">",
       "<CENTER><H1>x.lsp</H1></CENTER>"},
      {"8-bit and other bytes unchanged", "caf\xE9 'x'.lsp", "\xC3\xA9.png", "<TITLE>caf\xE9 'x'.lsp</TITLE>",
       "<BODY BACKGROUND=\"\xC3\xA9.png\">", "<CENTER><H1>caf\xE9 'x'.lsp</H1></CENTER>"},
  };
  for (const FrameCase& row : cases) {
    SCOPED_TRACE(row.comment);
    auto lines = PrologueLines(row.sourceFile, row.background);
    EXPECT_EQ(lines[2], row.title);
    EXPECT_EQ(lines[4], row.body);
    EXPECT_EQ(lines[5], row.heading);
  }
}

TEST(PageFrame, Epilogue) {
  const std::array<std::string_view, 3> expected = {"</PRE>", "</BODY>", "</HTML>"};
  EXPECT_EQ(EpilogueLines(), expected);
}

}  // namespace
}  // namespace lspcolor
