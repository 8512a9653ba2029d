/*
 * Checks the lines that open and close a page, byte for byte. Written runs WritePrologue with a
 * callback that gathers what it is given, then cuts those bytes into lines for the tests to
 * compare by index. Without a charset there are 13 lines; a declared charset adds one at index 2
 * and moves all later ones down by one. Names and backgrounds go in either as given, with only the
 * reserved characters as entities, or with letters beyond ASCII as code point references. Names
 * far longer than a block check that the pieces join without a gap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "convert/page_frame.h"
#include "highlight/entities.h"

namespace lspcolor {
namespace {

// The prologue as WritePrologue writes it, one string per line, with the
// number of writes it took and the largest of them.
struct WrittenPrologue {
  std::vector<std::string> lines;
  std::size_t writes = 0;
  std::size_t largestWrite = 0;
};

WrittenPrologue Written(std::string_view sourceFile, std::string_view background, std::string_view charset = {},
                        NameForm names = NameForm::asGiven) {
  // The callback captures nothing, so it reaches its results through static storage. That outlives
  // the call: without the reset below, a second Written would return the first one's lines too and
  // add to its counts.
  static std::string bytes;
  static std::size_t writes, largestWrite;
  bytes.clear();
  writes = largestWrite = 0;
  Output output;
  output.write = [](std::string_view part) {
    bytes.append(part);
    ++writes;
    largestWrite = std::max(largestWrite, part.size());
    // Zero means the write succeeded; another value is kept as the output's error and stops the
    // page.
    return 0;
  };
  EXPECT_TRUE(WritePrologue(sourceFile, background, charset, names, output));
  WrittenPrologue result{{}, writes, largestWrite};
  // Cuts at each '\n' and leaves it out of the line: "<HTML>\n<HEAD>\n" gives "<HTML>" with start
  // moving from 0 to 7, then "<HEAD>" with start at 14, the size, which ends the loop.
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "the last line must end";
    result.lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

TEST(PageFrame, PrologueWithoutBackground) {
  // With an empty background the body tag keeps its blank, "<BODY >". Any change to a line here
  // changes every page written in this markup without a charset.
  const std::vector<std::string> expected = {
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
  const WrittenPrologue written = Written("demo.lsp", "");
  EXPECT_EQ(written.lines, expected);
  EXPECT_EQ(written.writes, 13u) << "one write per line";
}

// The line numbers count from 1 in a prologue without a charset line, so the test reads them at
// indexes 2, 4 and 5. Each expected string is the whole line, tags included.
struct FrameCase {
  const char* comment;
  std::string sourceFile;
  std::string background;
  std::string title;    // line 3
  std::string body;     // line 5
  std::string heading;  // line 6
};

TEST(PageFrame, TitleBodyAndHeading) {
  // Long enough to be escaped in several pieces and written in blocks.
  const std::string longName = std::string(70000, '"') + "&x.lsp";
  // The expected text comes from AppendEscaped itself, so the long row checks how the pieces are
  // joined, while the short rows pin the entities as literals. The 70,000 quotes grow to 420,000
  // bytes as &quot;, and "&x.lsp" to 10.
  std::string longEscaped;
  AppendEscaped(longEscaped, longName);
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
      {"a name and background far longer than a block", longName, longName, "<TITLE>" + longEscaped + "</TITLE>",
       "<BODY BACKGROUND=\"" + longEscaped + "\">", "<CENTER><H1>" + longEscaped + "</H1></CENTER>"},
  };
  for (const FrameCase& row : cases) {
    SCOPED_TRACE(row.comment);
    const WrittenPrologue written = Written(row.sourceFile, row.background);
    // An ASSERT, since the indexes below would read past the end of a shorter list.
    ASSERT_EQ(written.lines.size(), 13u);
    EXPECT_EQ(written.lines[2], row.title);
    EXPECT_EQ(written.lines[4], row.body);
    EXPECT_EQ(written.lines[5], row.heading);
  }
}

// As references, a name reads right in any set: each letter beyond ASCII
// is its code point, whatever bytes the page is read in.
TEST(PageFrame, NamesAsReferences) {
  // 批量 in UTF-8 (E6 89 B9, E9 87 8F), a long name of them whose pieces
  // must end on a letter's end, and one past the three-byte forms.
  const std::string batch = "\xE6\x89\xB9\xE9\x87\x8F";
  // Each round adds 7 bytes to the name, two letters of three bytes and an ampersand, and 21 to
  // the expected text: 21,000 bytes in, 63,000 out. A piece cut inside a letter would lose that
  // letter's reference.
  std::string longName, longReferences;
  for (int i = 0; i < 3000; ++i) {
    longName += batch + "&";
    longReferences += "&#x6279;&#x91CF;&amp;";
  }
  // A reference holds the code point in uppercase hex without leading zeros. E6 89 B9 carries the
  // bits 6, 09 and 39, which make 6279. One bad sequence keeps the whole name from being written
  // as references, but its reserved characters still become entities.
  const struct {
    const char* comment;
    std::string name;
    std::string shown;
  } cases[] = {
      {"a Chinese name", "chhtext-" + batch + ".lsp", "chhtext-&#x6279;&#x91CF;.lsp"},
      {"two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf&#xE9; &#x20AC; &#x1F600;"},
      {"the reserved bytes still entities", "\xC3\xA9<\"&>.lsp", "&#xE9;&lt;&quot;&amp;&gt;.lsp"},
      {"ASCII unchanged", "demo.lsp", "demo.lsp"},
      {"U+0080 and U+10FFFF", "\xC2\x80\xF4\x8F\xBF\xBF", "&#x80;&#x10FFFF;"},
      {"not UTF-8: the bytes as given", "caf\xE9<.lsp", "caf\xE9&lt;.lsp"},
      {"UTF-8 cut short: the bytes as given", "caf\xC3", "caf\xC3"},
      {"a long name in pieces", longName, longReferences},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    const WrittenPrologue written = Written(row.name, row.name, "windows-1252", NameForm::references);
    // The windows-1252 line makes it 14, so title, body and heading sit at 3, 5 and 6.
    ASSERT_EQ(written.lines.size(), 14u);
    EXPECT_EQ(written.lines[3], "<TITLE>" + row.shown + "</TITLE>");
    EXPECT_EQ(written.lines[5], "<BODY BACKGROUND=\"" + row.shown + "\">");
    EXPECT_EQ(written.lines[6], "<CENTER><H1>" + row.shown + "</H1></CENTER>");
    std::string given;
    AppendEscaped(given, row.name);
    // The same name with NameForm::asGiven keeps its letters as bytes.
    EXPECT_EQ(Written(row.name, "", "utf-8", NameForm::asGiven).lines[3], "<TITLE>" + given + "</TITLE>");
  }
}

// The declaration has to come before the title, the first line that can hold bytes beyond ASCII.
// Finding <PRE> at index 13 shows that nothing else was added.
TEST(PageFrame, ADeclaredCharsetIsOneLineRightAfterTheHead) {
  for (const char* charset : {"utf-8", "windows-1252", "gbk"}) {
    const WrittenPrologue written = Written("demo.lsp", "paper.gif", charset);
    ASSERT_EQ(written.lines.size(), 14u);
    EXPECT_EQ(written.lines[1], "<HEAD>");
    EXPECT_EQ(written.lines[2], std::string("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=") +
                                    charset + "\">");
    EXPECT_EQ(written.lines[3], "<TITLE>demo.lsp</TITLE>");
    EXPECT_EQ(written.lines[13], "<PRE>");
  }
  EXPECT_EQ(Written("demo.lsp", "", "").lines.size(), 13u) << "no charset, no line";
}

TEST(PageFrame, ALongNameGoesOutInBlocks) {
  const WrittenPrologue written = Written(std::string(100000, '<'), std::string(100000, '>'));
  EXPECT_LE(written.largestWrite, kOutputBlockSize + 1) << "a block and perhaps its line end";
  // Each '<' or '>' becomes four bytes, and the three long lines must each take at least six
  // writes more than a short one. That needs blocks below about 66,000 bytes, so raising
  // kOutputBlockSize beyond that can fail this check.
  EXPECT_GE(written.writes, 13u + 3 * 6) << "400,000 bytes of title, heading and body line each";
}

TEST(PageFrame, Epilogue) {
  // The lines are held without their line ends, which the written page has after each of them.
  const std::array<std::string_view, 3> expected = {"</PRE>", "</BODY>", "</HTML>"};
  EXPECT_EQ(EpilogueLines(), expected);
}

}  // namespace
}  // namespace lspcolor
