// The program as a user runs it: a real process on real files, checked by
// exit status and output bytes.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/convert.h"
#include "support/page_check.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace lspcolor::testing {
namespace {

const std::string kProgram = LSPCOLOR_PROGRAM;

const std::string kPrologueTop = "<HTML>\n<HEAD>\n";
const std::string kScriptToPre =
    "<SCRIPT LANGUAGE=\"JavaScript\">\n"
    "<!--  Hide script contents from old browsers\n"
    "document.write(\"Last Modified: \" + document.lastModified)\n"
    "// End hiding of contents from old browsers  -->\n"
    "</SCRIPT>\n"
    "<HR SIZE=5>\n"
    "<PRE>\n";
const std::string kEpilogue = "</PRE>\n</BODY>\n</HTML>\n";
const std::string kPrinc =
    "<FONT COLOR=\"#800000\">(</FONT><B><FONT COLOR=\"#0000FF\">princ</FONT></B><FONT COLOR=\"#800000\">)</FONT>";
const std::string kCharsetRefusal =
    "neither auto nor a character set label of the WHATWG Encoding Standard that a page of bytes can declare, "
    "such as utf-8 or windows-1252";

std::string Prologue(const std::string& shownName, const std::string& bodyLine = "<BODY >") {
  return kPrologueTop + "<TITLE>" + shownName + "</TITLE>\n</HEAD>\n" + bodyLine + "\n<CENTER><H1>" +
         shownName + "</H1></CENTER>\n" + kScriptToPre;
}

// CR LF lines, a comment, and a string that goes on over a line end.
const std::string kFixture = "; hi\r\n(princ \"a\r\nb\")\r\n";
const std::string kFixtureLines =
    "<FONT COLOR=\"#008000\"><I>; hi</I></FONT>\n"
    "<FONT COLOR=\"#800000\">(</FONT><B><FONT COLOR=\"#0000FF\">princ</FONT></B> <FONT COLOR=\"#FF0000\">&quot;a\n"
    "b&quot;</FONT><FONT COLOR=\"#800000\">)</FONT>\n";

class RunTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string tracePath = (dir.path / "trace.log").string();

  ProcessResult Run(const std::vector<std::string>& arguments, ProcessOptions options = {}) {
    options.environment.emplace_back("LSPCOLOR_TRACE_FILE", tracePath);
    if (options.workingDirectory.empty()) options.workingDirectory = dir.path.string();
    return RunProcess(kProgram, arguments, options);
  }
  std::string TraceText() const { return ReadFileBytes(tracePath); }
};

TEST_F(RunTest, WithoutArgumentsPrintsUsageAndSucceeds) {
  ProcessResult result = Run({});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, "Usage: " + kProgram + " sourceFile [background]\n");
  EXPECT_EQ(result.standardError, "");
}

TEST_F(RunTest, ConvertsAWholePage) {
  dir.Write("demo.lsp", kFixture);
  ProcessResult result = Run({"demo.lsp"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, Prologue("demo.lsp") + kFixtureLines + kEpilogue);
  EXPECT_EQ(result.standardError, "");
}

// The two settings of the environment: each adds to the page only when
// asked for, and a value the program can't use is an error, never ignored.
TEST_F(RunTest, PageSettingsFromTheEnvironment) {
  const std::string utf8 = "(SETQ s \"r\xC3\xA9sultat\")\r\n";
  const std::string latin1 = "(SETQ s \"r\xE9sultat\")\r\n";
  const std::string meta = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=";
  // The page of either text: its one line, with SETQ a keyword or not.
  auto page = [&](const std::string& charsetLine, const std::string& text, bool anyCase) {
    const std::string letter = text == utf8 ? "\xC3\xA9" : "\xE9";
    const std::string setq = anyCase ? "<B><FONT COLOR=\"#0000FF\">SETQ</FONT></B>" : "SETQ";
    std::string prologue = Prologue("x.lsp");
    if (!charsetLine.empty()) prologue.insert(prologue.find("<TITLE>"), charsetLine + "\n");
    return prologue + "<FONT COLOR=\"#800000\">(</FONT>" + setq + " s <FONT COLOR=\"#FF0000\">&quot;r" + letter +
           "sultat&quot;</FONT><FONT COLOR=\"#800000\">)</FONT>\n" + kEpilogue;
  };
  const std::string badCharset = "utf-8\"><script>alert(1)</script>";
  const std::string refusal = kCharsetRefusal + "\n";
  const struct {
    const char* comment;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string text;
    int status;
    std::string standardOutput;
    std::string standardError;
  } cases[] = {
      {"neither set: the default page", {}, utf8, 0, page("", utf8, false), ""},
      {"both empty: the default page", {{"LSPCOLOR_CHARSET", ""}, {"LSPCOLOR_KEYWORDS", ""}}, utf8, 0,
       page("", utf8, false), ""},
      {"a label is declared as given", {{"LSPCOLOR_CHARSET", "windows-1252"}}, latin1, 0,
       page(meta + "windows-1252\">", latin1, false), ""},
      {"auto on UTF-8", {{"LSPCOLOR_CHARSET", "auto"}}, utf8, 0, page(meta + "utf-8\">", utf8, false), ""},
      {"auto on 8-bit text declares nothing", {{"LSPCOLOR_CHARSET", "auto"}}, latin1, 0, page("", latin1, false), ""},
      {"keywords in any case", {{"LSPCOLOR_KEYWORDS", "any-case"}}, utf8, 0, page("", utf8, true), ""},
      {"keywords exact, said so", {{"LSPCOLOR_KEYWORDS", "exact"}}, utf8, 0, page("", utf8, false), ""},
      {"both", {{"LSPCOLOR_CHARSET", "utf-8"}, {"LSPCOLOR_KEYWORDS", "any-case"}}, utf8, 0,
       page(meta + "utf-8\">", utf8, true), ""},
      {"a charset that is no plain label", {{"LSPCOLOR_CHARSET", badCharset}}, utf8, 1, "",
       "lspcolor: LSPCOLOR_CHARSET is '" + badCharset + "', which is " + refusal},
      {"a charset with a line feed", {{"LSPCOLOR_CHARSET", "utf-8\nx"}}, utf8, 1, "",
       "lspcolor: LSPCOLOR_CHARSET is 'utf-8\\x0Ax', which is " + refusal},
      {"a charset with C1 controls", {{"LSPCOLOR_CHARSET", "\x9B" "31m\xC2\x9B" "0m"}}, utf8, 1, "",
       "lspcolor: LSPCOLOR_CHARSET is '\\x9B31m\\xC2\\x9B0m', which is " + refusal},
      {"both bad: the charset is said", {{"LSPCOLOR_CHARSET", "utf 8"}, {"LSPCOLOR_KEYWORDS", "yes"}}, utf8, 1, "",
       "lspcolor: LSPCOLOR_CHARSET is 'utf 8', which is " + refusal},
      {"auto in any case is auto", {{"LSPCOLOR_CHARSET", "AUTO"}}, utf8, 0, page(meta + "utf-8\">", utf8, false), ""},
      {"Auto on 8-bit text declares nothing", {{"LSPCOLOR_CHARSET", "Auto"}}, latin1, 0, page("", latin1, false), ""},
      {"a label in any case is declared as typed", {{"LSPCOLOR_CHARSET", "Windows-1252"}}, latin1, 0,
       page(meta + "Windows-1252\">", latin1, false), ""},
      {"none is no label", {{"LSPCOLOR_CHARSET", "none"}}, utf8, 1, "",
       "lspcolor: LSPCOLOR_CHARSET is 'none', which is " + refusal},
      {"x is no label", {{"LSPCOLOR_CHARSET", "x"}}, utf8, 1, "", "lspcolor: LSPCOLOR_CHARSET is 'x', which is " + refusal},
      {"- is no label", {{"LSPCOLOR_CHARSET", "-"}}, utf8, 1, "", "lspcolor: LSPCOLOR_CHARSET is '-', which is " + refusal},
      {"a UTF-16 label on a page of bytes", {{"LSPCOLOR_CHARSET", "utf-16le"}}, utf8, 1, "",
       "lspcolor: LSPCOLOR_CHARSET is 'utf-16le', which is " + refusal},
      {"a label with a blank around it", {{"LSPCOLOR_CHARSET", " gbk"}}, utf8, 1, "",
       "lspcolor: LSPCOLOR_CHARSET is ' gbk', which is " + refusal},
      {"a keyword setting it does not know", {{"LSPCOLOR_KEYWORDS", "ANY-CASE"}}, utf8, 1, "",
       "lspcolor: LSPCOLOR_KEYWORDS is 'ANY-CASE', which is neither exact nor any-case\n"},
  };
  dir.Write("x.lsp", "");
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    dir.Write("x.lsp", row.text);
    ProcessOptions options;
    options.environment = row.environment;
    ProcessResult result = Run({"x.lsp"}, options);
    EXPECT_EQ(result.exitStatus, row.status);
    EXPECT_EQ(result.standardOutput, row.standardOutput);
    EXPECT_EQ(result.standardError, row.standardError);
  }
  // Before the file is opened, but after the usage line.
  ProcessOptions bad;
  bad.environment = {{"LSPCOLOR_KEYWORDS", "yes"}};
  ProcessResult missing = Run({"missing.lsp"}, bad);
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.standardOutput, "");
  EXPECT_EQ(missing.standardError, "lspcolor: LSPCOLOR_KEYWORDS is 'yes', which is neither exact nor any-case\n");
  EXPECT_EQ(Run({}, bad).exitStatus, 0);
}

// LSPCOLOR_BLOCK_COMMENTS=on makes ";|" ... "|;" one comment over its
// lines; unset or off, the page is the page without it.
TEST_F(RunTest, BlockCommentsFromTheEnvironment) {
  const std::string text = ";| a\r\nb |; (x)\r\n";
  const std::string comment = "<FONT COLOR=\"#008000\"><I>";
  const std::string bracket = "<FONT COLOR=\"#800000\">";
  const std::string withoutIt = Prologue("x.lsp") + comment + ";| a</I></FONT>\nb |" + comment +
                                "; (x)</I></FONT>\n" + kEpilogue;
  const std::string withIt = Prologue("x.lsp") + comment + ";| a</I></FONT>\n" + comment + "b |;</I></FONT> " +
                             bracket + "(</FONT>x" + bracket + ")</FONT>\n" + kEpilogue;
  const struct {
    const char* comment;
    std::vector<std::pair<std::string, std::string>> environment;
    int status;
    std::string standardOutput;
    std::string standardError;
  } cases[] = {
      {"unset", {}, 0, withoutIt, ""},
      {"empty, as unset", {{"LSPCOLOR_BLOCK_COMMENTS", ""}}, 0, withoutIt, ""},
      {"off", {{"LSPCOLOR_BLOCK_COMMENTS", "off"}}, 0, withoutIt, ""},
      {"on", {{"LSPCOLOR_BLOCK_COMMENTS", "on"}}, 0, withIt, ""},
      {"a value it does not know", {{"LSPCOLOR_BLOCK_COMMENTS", "ON"}}, 1, "",
       "lspcolor: LSPCOLOR_BLOCK_COMMENTS is 'ON', which is neither off nor on\n"},
  };
  dir.Write("x.lsp", text);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    ProcessOptions options;
    options.environment = row.environment;
    ProcessResult result = Run({"x.lsp"}, options);
    EXPECT_EQ(result.exitStatus, row.status);
    EXPECT_EQ(result.standardOutput, row.standardOutput);
    EXPECT_EQ(result.standardError, row.standardError);
  }
}

// LSPCOLOR_SYNTAX=dcl reads a dialog file: the core's page in that
// reading (its tokens are checked by the core's own tests); a value it
// does not know is said before the file is opened.
TEST_F(RunTest, DclReadingFromTheEnvironment) {
  const std::string text = "ask : dialog { label = \"<&>\"; ok_cancel; } // x\r\n";
  Options dcl;
  dcl.syntax = Syntax::dcl;
  dir.Write("ask.dcl", text);
  ProcessOptions options;
  options.environment = {{"LSPCOLOR_SYNTAX", "dcl"}};
  ProcessResult result = Run({"ask.dcl"}, options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, ConvertToPage(text, "ask.dcl", "", dcl));
  EXPECT_NE(result.standardOutput.find("\n<B>ask</B> <FONT COLOR=\"#800000\">:</FONT> "
                                       "<B><FONT COLOR=\"#0000FF\">dialog</FONT></B> "),
            std::string::npos);
  EXPECT_EQ(result.standardError, "");
  options.environment = {{"LSPCOLOR_SYNTAX", "DCL"}};
  result = Run({"missing.dcl"}, options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError, "lspcolor: LSPCOLOR_SYNTAX is 'DCL', which is none of classic, autolisp and dcl\n");
}

// Class markup, its palette and line numbers from the environment: the
// page of the core for those options (checked against its markup by the
// core's own tests), and the cross-setting rule said before the open.
TEST_F(RunTest, ClassMarkupSettingsFromTheEnvironment) {
  const std::string text = "(setq s \"a\r\nb\") ; c\r\n";
  const auto classes = [](Palette palette, bool lineNumbers) {
    Options options;
    options.markup = Markup::classes;
    options.palette = palette;
    options.lineNumbers = lineNumbers;
    return options;
  };
  const std::string needs = "which needs LSPCOLOR_MARKUP=class\n";
  const struct {
    const char* comment;
    std::vector<std::pair<std::string, std::string>> environment;
    int status;
    std::optional<Options> page;  // the page's options; none: no page
    std::string standardError;
  } cases[] = {
      {"font markup said so: the default page", {{"LSPCOLOR_MARKUP", "font"}, {"LSPCOLOR_PALETTE", "auto"},
       {"LSPCOLOR_LINE_NUMBERS", "off"}}, 0, Options{}, ""},
      {"class markup", {{"LSPCOLOR_MARKUP", "class"}}, 0, classes(Palette::automatic, false), ""},
      {"class markup, dark, with line numbers",
       {{"LSPCOLOR_MARKUP", "class"}, {"LSPCOLOR_PALETTE", "dark"}, {"LSPCOLOR_LINE_NUMBERS", "on"}}, 0,
       classes(Palette::dark, true), ""},
      {"a palette alone", {{"LSPCOLOR_PALETTE", "classic"}}, 1, std::nullopt,
       "lspcolor: LSPCOLOR_PALETTE is 'classic', " + needs},
      {"line numbers with font markup", {{"LSPCOLOR_MARKUP", "font"}, {"LSPCOLOR_LINE_NUMBERS", "on"}}, 1,
       std::nullopt, "lspcolor: LSPCOLOR_LINE_NUMBERS is 'on', " + needs},
      {"a markup it does not know", {{"LSPCOLOR_MARKUP", "CLASS"}}, 1, std::nullopt,
       "lspcolor: LSPCOLOR_MARKUP is 'CLASS', which is neither font nor class\n"},
      {"a palette it does not know", {{"LSPCOLOR_MARKUP", "class"}, {"LSPCOLOR_PALETTE", "sepia"}}, 1, std::nullopt,
       "lspcolor: LSPCOLOR_PALETTE is 'sepia', which is none of auto, light, dark and classic\n"},
      {"line numbers it does not know", {{"LSPCOLOR_MARKUP", "class"}, {"LSPCOLOR_LINE_NUMBERS", "1"}}, 1,
       std::nullopt, "lspcolor: LSPCOLOR_LINE_NUMBERS is '1', which is neither off nor on\n"},
  };
  dir.Write("x.lsp", text);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    ProcessOptions options;
    options.environment = row.environment;
    ProcessResult result = Run({"x.lsp", "a\"b.png"}, options);
    EXPECT_EQ(result.exitStatus, row.status);
    EXPECT_EQ(result.standardOutput, row.page ? ConvertToPage(text, "x.lsp", "a\"b.png", *row.page) : "");
    EXPECT_EQ(result.standardError, row.standardError);
  }
  // The markup itself, not only the core's: the first line of the block.
  ProcessOptions options;
  options.environment = {{"LSPCOLOR_MARKUP", "class"}, {"LSPCOLOR_LINE_NUMBERS", "on"}};
  const std::string page = Run({"x.lsp"}, options).standardOutput;
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n")) << page.substr(0, 100);
  EXPECT_NE(page.find("\n<pre class=\"lspcolor\"><code><span class=\"lsp-line\" id=\"L1\"><a "
                      "href=\"#L1\" data-line=\"1\" aria-label=\"Line 1\"></a><span class=\"lsp-operator\">(</span>"
                      "<span class=\"lsp-keyword\">setq</span> s <span class=\"lsp-string\">&quot;a</span></span>\n"),
            std::string::npos);
  EXPECT_EQ(page.find("body { background-image"), std::string::npos) << "no background given";
}

TEST_F(RunTest, SecondArgumentIsTheBackgroundAndLaterOnesAreIgnored) {
  dir.Write("demo.lsp", kFixture);
  const std::string expected = Prologue("demo.lsp", "<BODY BACKGROUND=\"paper.gif\">") + kFixtureLines + kEpilogue;
  EXPECT_EQ(Run({"demo.lsp", "paper.gif"}).standardOutput, expected);
  EXPECT_EQ(Run({"demo.lsp", "paper.gif", "extra", "more"}).standardOutput, expected);
}

TEST_F(RunTest, FileNameAndBackgroundCannotInjectMarkup) {
  dir.Write("a&b<script>.lsp", "x\n");
  ProcessResult result = Run({"a&b<script>.lsp", "\"><script>alert(1)</script>"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput,
            Prologue("a&amp;b&lt;script&gt;.lsp",
                     "<BODY BACKGROUND=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">") +
                "x\n" + kEpilogue);
}

TEST_F(RunTest, KeepsEveryLineWhateverTheLineEnds) {
  // Bare LF ends, a lone CR, and a last line without a line end.
  dir.Write("lf.lsp", "(car x)\nab\rcd\n(cdr y)");
  ProcessResult result = Run({"lf.lsp"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput,
            Prologue("lf.lsp") +
                "<FONT COLOR=\"#800000\">(</FONT><B><FONT COLOR=\"#0000FF\">car</FONT></B> x"
                "<FONT COLOR=\"#800000\">)</FONT>\n"
                "ab\rcd\n"
                "<FONT COLOR=\"#800000\">(</FONT><B><FONT COLOR=\"#0000FF\">cdr</FONT></B> y"
                "<FONT COLOR=\"#800000\">)</FONT>\n" +
                kEpilogue);
}

TEST_F(RunTest, TextEndsAtTheFirstNulAndEightBitBytesPassUnchanged) {
  dir.Write("nul.lsp", std::string("caf\xE9\r\n\x1A" "a\0(never)\r\n", 15));
  ProcessResult result = Run({"nul.lsp"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput,
            Prologue("nul.lsp") + "caf\xE9\n\x1A" "a\n" + kEpilogue);
}

// The DOS end-of-file mark ends the text where only line ends and further
// marks follow it, as the NUL does; anywhere else it is a byte of the text.
TEST_F(RunTest, AFinalEndOfFileMarkEndsTheText) {
  const struct {
    const char* comment;
    std::string bytes;
    std::string lines;
  } cases[] = {
      {"after the last line end", "(princ)\r\n\x1A", kPrinc + "\n"},
      {"right after the last line", "(princ)\x1A", kPrinc + "\n"},
      {"with line ends and marks after it", "(princ)\r\n\x1A\r\n\x1A\x1A\n", kPrinc + "\n"},
      {"in a line, kept", "(princ)\x1A" "a\r\n", kPrinc + "\x1A" "a\n"},
      {"before a blank, kept", "(princ)\r\n\x1A \r\n", kPrinc + "\n\x1A \n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    dir.Write("mark.lsp", row.bytes);
    ProcessResult result = Run({"mark.lsp"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, Prologue("mark.lsp") + row.lines + kEpilogue);
  }
}

// A text with a UTF-16 byte-order mark is UTF-16: its page is its UTF-8
// and declares so; UTF-16 that is broken is an error, with no page.
TEST_F(RunTest, Utf16TextIsConvertedOrRefused) {
  const std::string meta = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n";
  auto littleEndian = [](const std::u16string& units) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : units) bytes.append({static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)});
    return bytes;
  };
  auto bigEndian = [&](const std::u16string& units) {
    std::string bytes = littleEndian(units);
    for (std::size_t i = 0; i < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
  };
  const std::string converted = kPrinc + "\n<FONT COLOR=\"#008000\"><I>; \xE6\x89\xB9</I></FONT>\n";
  const std::string withMeta = Prologue("u.lsp").insert(kPrologueTop.size(), meta);
  const struct {
    const char* comment;
    std::string bytes;
    std::string charset;
    int status;
    std::string standardOutput;
    std::string standardError;
  } cases[] = {
      {"little-endian, CR LF and an end-of-file mark", littleEndian(u"(princ)\r\n; \u6279\r\n\x1A"), "", 0,
       withMeta + converted + kEpilogue, ""},
      {"big-endian", bigEndian(u"(princ)\n; \u6279\n"), "", 0, withMeta + converted + kEpilogue, ""},
      {"declared utf-8 whatever the setting", bigEndian(u"(princ)\n; \u6279\n"), "windows-1252", 0,
       withMeta + converted + kEpilogue, ""},
      {"ends at its first U+0000", littleEndian(u"(princ)\n; \u6279\n") + std::string("\0\0\xD8", 3), "", 0,
       withMeta + converted + kEpilogue, ""},
      {"an odd number of bytes", littleEndian(u"(princ)") + "\n", "", 1, "",
       "lspcolor: 'u.lsp' starts with a UTF-16 byte-order mark but has an odd number of bytes\n"},
      {"a lone surrogate", littleEndian(u"(princ \xD83D)"), "auto", 1, "",
       "lspcolor: 'u.lsp' starts with a UTF-16 byte-order mark but holds a lone surrogate\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    dir.Write("u.lsp", row.bytes);
    ProcessOptions options;
    options.environment = {{"LSPCOLOR_CHARSET", row.charset}};
    ProcessResult result = Run({"u.lsp"}, options);
    EXPECT_EQ(result.exitStatus, row.status);
    EXPECT_EQ(result.standardOutput, row.standardOutput);
    EXPECT_EQ(result.standardError, row.standardError);
  }
}

// With a charset setting, a UTF-8 name reads as the name whatever the
// page is read in; without one it is written as given.
TEST_F(RunTest, NamesFollowTheCharsetSetting) {
  const std::string name = "chhtext-\xE6\x89\xB9.lsp";
  const std::string background = "\xE7\xBA\xB8.png";  // 纸
  dir.Write(name, "(princ \"\xC5\xFA\")\n");
  const struct {
    std::string charset;
    std::string meta;
    std::string shownName;
    std::string shownBackground;
  } cases[] = {
      {"", "", name, background},
      {"gbk", "gbk", "chhtext-&#x6279;.lsp", "&#x7EB8;.png"},
      {"auto", "", "chhtext-&#x6279;.lsp", "&#x7EB8;.png"},
      {"utf-8", "utf-8", name, background},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.charset);
    ProcessOptions options;
    options.environment = {{"LSPCOLOR_CHARSET", row.charset}};
    ProcessResult result = Run({name, background}, options);
    EXPECT_EQ(result.exitStatus, 0);
    std::string prologue = Prologue(row.shownName, "<BODY BACKGROUND=\"" + row.shownBackground + "\">");
    if (!row.meta.empty()) {
      prologue.insert(kPrologueTop.size(),
                      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" + row.meta + "\">\n");
    }
    EXPECT_EQ(result.standardOutput.substr(0, prologue.size()), prologue);
  }
}

TEST_F(RunTest, EmptyFileGivesTheFrameAlone) {
  dir.Write("empty.lsp", "");
  EXPECT_EQ(Run({"empty.lsp"}).standardOutput, Prologue("empty.lsp") + kEpilogue);
}

TEST_F(RunTest, ReadsASourceThatIsAPipe) {
  ProcessOptions options;
  options.standardInput = kFixture;
  ProcessResult result = Run({"/dev/stdin"}, options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, Prologue("/dev/stdin") + kFixtureLines + kEpilogue);

  // Far more than a pipe holds, so it comes in many short reads.
  std::string big;
  while (big.size() < (1u << 20)) big += kFixture;
  options.standardInput = big;
  result = Run({"/dev/stdin"}, options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(CheckPage(result.standardOutput, big, "/dev/stdin"), "");
}

TEST_F(RunTest, ReadsAFileWhoseSizeReadsZero) {
  // /proc files report size 0 and still have text; this one is the
  // child's own, so no other run holds it. Its text is the program path,
  // up to the NUL after it.
  if (!std::filesystem::exists("/proc/self/cmdline")) GTEST_SKIP() << "no /proc/self/cmdline";
  ProcessResult result = Run({"/proc/self/cmdline"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(CheckPage(result.standardOutput, kProgram, "/proc/self/cmdline"), "");
}

TEST_F(RunTest, AReadErrorIsReportedAndWritesNoPage) {
  // Reading a process's own memory at offset 0 fails with EIO.
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  ProcessResult result = Run({"/proc/self/mem"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError, "lspcolor: error reading '/proc/self/mem': Input/output error\n");
}

// A name holding a line feed, an escape sequence and DEL: every message
// about it stays one line, and nothing but printable bytes reaches a
// terminal. The name is a link to what makes each message come.
TEST_F(RunTest, EveryMessageIsOneLineWhateverTheName) {
  // C1 controls too (0x9B and U+009B start a control sequence), and a
  // letter whose bytes are in their range stays.
  const std::string name = "a\nlspcolor: forged\x1B[2J\x7F\x9B" "2J\xC2\x9B" "1m\xE6\x89\xB9.lsp";
  const std::string shown = "a\\x0Alspcolor: forged\\x1B[2J\\x7F\\x9B2J\\xC2\\x9B1m\xE6\x89\xB9.lsp";
  const std::string huge = (dir.path / "huge.lsp").string();
  const struct {
    const char* comment;
    std::string linkTo;  // empty: no such file
    std::optional<unsigned long> addressSpaceLimit;
    std::string standardOutput;
    std::string standardError;
  } cases[] = {
      {"the failure line", "", std::nullopt, "Unable to open input file '" + shown + "'\n",
       "lspcolor: can't open '" + shown + "': no such file\n"},
      {"a read error", "/proc/self/mem", std::nullopt, "",
       "lspcolor: error reading '" + shown + "': Input/output error\n"},
#ifndef LSPCOLOR_SANITIZED
      {"memory running out", huge, 64ul << 20, "", "lspcolor: out of memory converting '" + shown + "'\n"},
#endif
  };
  dir.Write("huge.lsp", std::string(96u << 20, 'x'));
  for (const auto& row : cases) {
    SCOPED_TRACE(row.comment);
    std::filesystem::remove(dir.path / name);
    if (!row.linkTo.empty()) std::filesystem::create_symlink(row.linkTo, dir.path / name);
    ProcessOptions options;
    options.addressSpaceLimit = row.addressSpaceLimit;
    ProcessResult result = Run({name}, options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, row.standardOutput);
    EXPECT_EQ(result.standardError, row.standardError);
  }
}

TEST_F(RunTest, ConvertsAReadOnlySourceAndLeavesItUnchanged) {
  std::string path = dir.Write("ro.lsp", kFixture);
  ::chmod(path.c_str(), 0444);
  struct stat before {};
  ::stat(path.c_str(), &before);
  ProcessResult result = Run({"ro.lsp"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, Prologue("ro.lsp") + kFixtureLines + kEpilogue);
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_EQ(ReadFileBytes(path), kFixture);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mode, before.st_mode);
}

struct OpenFailureCase {
  const char* comment;
  std::string argument;
  unsigned cause;
  const char* reason;  // the standard error line's
  std::string shown = argument;  // the name in the failure line
};

// A Unix socket in the folder: a name that exists and can't be opened.
void MakeSocket(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// A message is gathered in a block of 4,096 bytes: a longer one goes out
// in several writes, with every byte and its line feed.
TEST_F(RunTest, ALongMessageKeepsEveryByteAndItsLineFeed) {
  const std::string before = "lspcolor: LSPCOLOR_CHARSET is '";
  const std::string after = "', which is " + kCharsetRefusal + "\n";
  for (std::size_t total : {4095u, 4096u, 4097u, 4098u, 8193u}) {
    SCOPED_TRACE(total);
    const std::string value(total - before.size() - after.size(), '!');
    ProcessOptions options;
    options.environment = {{"LSPCOLOR_CHARSET", value}};
    ProcessResult result = Run({"missing.lsp"}, options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, before + value + after);
  }
}

TEST_F(RunTest, OpenFailuresGiveTheFailureLineAndTheirCause) {
  dir.Write("plain.lsp", "x");
  std::filesystem::create_directory(dir.path / "folder.lsp");
  std::filesystem::create_directory(dir.path / "sub");
  MakeSocket(dir.path / "socket.lsp");
  const char* const badPath = "no such folder on its path or not a valid name";
  const OpenFailureCase cases[] = {
      {"a missing file", "missing.lsp", 2, "no such file"},
      {"a missing file in the current folder, named so", "./missing.lsp", 2, "no such file"},
      {"a missing file in a folder that exists", "sub/missing.lsp", 2, "no such file"},
      {"a socket", "socket.lsp", 10, "a device error or not a readable file"},
      {"a missing folder on the path", "nofolder/x.lsp", 3, badPath},
      {"a file used as a folder", "plain.lsp/x.lsp", 3, badPath},
      {"a name too long", std::string(5000, 'n'), 3, badPath},
      {"an empty name", "", 3, badPath},
      {"a folder", "folder.lsp", 5, "it is a folder"},
      // The failure line lands where the page would (a .html file), so
      // markup in the name is escaped there; the trace and standard error
      // keep the name.
      {"a name that is markup", "<img src=x onerror=alert(1)>.lsp", 2, "no such file",
       "&lt;img src=x onerror=alert(1)&gt;.lsp"},
      {"ampersand and quotes", "a&b\"c'.lsp", 2, "no such file", "a&amp;b&quot;c'.lsp"},
  };
  for (const OpenFailureCase& row : cases) {
    SCOPED_TRACE(row.comment);
    std::filesystem::remove(tracePath);
    ProcessResult result = Run({row.argument, "ignored.gif"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "Unable to open input file '" + row.shown + "'\n");
    EXPECT_EQ(result.standardError, "lspcolor: can't open '" + row.argument + "': " + row.reason + "\n");
    EXPECT_EQ(TraceText(), "Can't open file " + row.argument + ", error = " + std::to_string(row.cause) + "\n");
  }
}

// Run by root, the program is turned into nobody first: root reads any file.
// Nobody runs a copy of the program in the test's folder, which it may
// enter, as a build folder below a private one (a fresh clone's) it may not.
TEST_F(RunTest, AnUnreadableFileIsRefusedAsPermissionDenied) {
  const std::string path = dir.Write("secret.lsp", kFixture);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  const std::filesystem::path program = dir.path / "lspcolor-as-nobody";
  std::filesystem::copy_file(kProgram, program);
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
  ProcessOptions options;
  options.withoutRootPowers = true;
  options.environment = {{"LSPCOLOR_TRACE", "off"}};  // nobody can't write the trace file here
  options.workingDirectory = dir.path.string();
  ProcessResult result = RunProcess(program.string(), {"secret.lsp"}, options);
  if (result.exitStatus >= 125 && result.exitStatus <= 127) {
    GTEST_SKIP() << "nobody can't enter " << dir.path << " or run the program there (status " << result.exitStatus
                 << ")";
  }
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "Unable to open input file 'secret.lsp'\n");
  EXPECT_EQ(result.standardError, "lspcolor: can't open 'secret.lsp': permission denied\n");
}

TEST_F(RunTest, AFileHeldByAnotherProcessIsRefusedWithCauseEleven) {
  std::string path = dir.Write("held.lsp", kFixture);
  int holder = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  ProcessResult result = Run({"held.lsp"});
  ::close(holder);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "Unable to open input file 'held.lsp'\n");
  EXPECT_EQ(result.standardError, "lspcolor: can't open 'held.lsp': held by another program\n");
  EXPECT_EQ(TraceText(), "Can't open file held.lsp, error = 11\n");
}

TEST_F(RunTest, AFileLeasedByAnotherProcessIsRefusedWithCauseEleven) {
  const std::string path = dir.Write("leased.lsp", kFixture);
  const int holder = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  if (::fcntl(holder, F_SETLEASE, F_WRLCK) != 0) {
    ::close(holder);
    GTEST_SKIP() << "no leases on this file system: " << std::strerror(errno);
  }
  // The program's open asks the holder to give the lease up (SIGIO), and
  // fails at once rather than wait for it.
  auto* const previous = ::signal(SIGIO, SIG_IGN);
  ProcessResult result = Run({"leased.lsp"});
  ::fcntl(holder, F_SETLEASE, F_UNLCK);
  ::close(holder);
  ::signal(SIGIO, previous);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "Unable to open input file 'leased.lsp'\n");
  EXPECT_EQ(result.standardError, "lspcolor: can't open 'leased.lsp': held by another program\n");
  EXPECT_EQ(TraceText(), "Can't open file leased.lsp, error = 11\n");
  EXPECT_EQ(ReadFileBytes(path), kFixture);
}

TEST_F(RunTest, TheSourceStaysHeldWhileTheRunWrites) {
  // The first run blocks on a pipe nobody reads yet, holding its source.
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "(setq x (+ x 1)) ; step\r\n";
  std::string path = dir.Write("busy.lsp", big);
  std::string command = "exec '" + kProgram + "' '" + path + "'";
  FILE* first = ::popen(command.c_str(), "r");
  ASSERT_NE(first, nullptr);
  char head[16];
  ASSERT_EQ(std::fread(head, 1, sizeof head, first), sizeof head);  // it has started

  ProcessResult second = Run({path});
  EXPECT_EQ(second.exitStatus, 1);
  EXPECT_EQ(TraceText(), "Can't open file " + path + ", error = 11\n");

  while (std::fread(head, 1, sizeof head, first) > 0) {
  }
  EXPECT_EQ(::pclose(first), 0);
}

TEST_F(RunTest, TraceChannelCanBeSwitchedOff) {
  for (const char* off : {"0", "off"}) {
    SCOPED_TRACE(off);
    ProcessOptions options;
    options.environment = {{"LSPCOLOR_TRACE", off}};
    ProcessResult result = Run({"missing.lsp"}, options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "Unable to open input file 'missing.lsp'\n");
    EXPECT_FALSE(std::filesystem::exists(tracePath));
  }
}

TEST_F(RunTest, TraceFileNameIsNeverTakenAsAFormat) {
  ProcessResult result = Run({"%s%n%x.lsp"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(TraceText(), "Can't open file %s%n%x.lsp, error = 2\n");
}

TEST_F(RunTest, ANameWithControlBytesMakesOneTraceLine) {
  ProcessResult result = Run({"a\nCan't open file forged, error = 0\r\t\x7F\x9B" "2J\xC2\x85\xC3\xA9.lsp"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(TraceText(),
            "Can't open file a\\x0ACan't open file forged, error = 0\\x0D\\x09\\x7F\\x9B2J\\xC2\\x85\xC3\xA9.lsp, "
            "error = 2\n");
}

TEST_F(RunTest, TheTraceFileIsAppendedTo) {
  dir.Write("trace.log", "an earlier line\n");
  Run({"missing.lsp"});
  EXPECT_EQ(TraceText(), "an earlier line\nCan't open file missing.lsp, error = 2\n");
}

TEST_F(RunTest, ATraceFileThatWouldBlockIsLeftOut) {
  // A FIFO nobody reads: opening it to write would wait for ever.
  ASSERT_EQ(::mkfifo(tracePath.c_str(), 0600), 0);
  ProcessOptions options;
  options.hangGuardSeconds = 20;
  ProcessResult result = Run({"missing.lsp"}, options);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "Unable to open input file 'missing.lsp'\n");
}

struct OutputFailureCase {
  const char* comment;
  std::vector<std::string> arguments;
  StandardOutput output;
  const char* message;
};

TEST_F(RunTest, AFailedWriteIsReportedOnceWithStatusOne) {
  dir.Write("demo.lsp", kFixture);
  const OutputFailureCase cases[] = {
      {"page to a full disk", {"demo.lsp"}, StandardOutput::devFull,
       "lspcolor: error writing output: No space left on device\n"},
      {"page to a closed descriptor", {"demo.lsp"}, StandardOutput::closed,
       "lspcolor: error writing output: Bad file descriptor\n"},
      {"usage to a full disk", {}, StandardOutput::devFull,
       "lspcolor: error writing output: No space left on device\n"},
      {"failure line to a full disk", {"missing.lsp"}, StandardOutput::devFull,
       "lspcolor: can't open 'missing.lsp': no such file\nlspcolor: error writing output: No space left on device\n"},
  };
  for (const OutputFailureCase& row : cases) {
    SCOPED_TRACE(row.comment);
    ProcessOptions options;
    options.standardOutput = row.output;
    ProcessResult result = Run(row.arguments, options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, row.message);
  }
  EXPECT_EQ(ReadFileBytes(dir.path / "demo.lsp"), kFixture);
}

TEST_F(RunTest, AWriteThatFailsMidPageStopsTheRunThere) {
  std::string text;
  while (text.size() < 200000) text += kFixture;
  dir.Write("demo.lsp", text);
  const std::string page = Run({"demo.lsp"}).standardOutput;
  ASSERT_GT(page.size(), 100000u);
  for (unsigned long limit : {1000ul, 100000ul}) {
    SCOPED_TRACE(limit);
    ProcessOptions options;
    options.fileSizeLimit = limit;  // the output file can grow no further
    ProcessResult result = Run({"demo.lsp"}, options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, page.substr(0, limit));
    EXPECT_EQ(result.standardError, "lspcolor: error writing output: File too large\n");
  }
}

// The trace file is opened while standard output is closed, so it gets
// descriptor 1 for a moment: the failure line must still find 1 closed.
TEST_F(RunTest, ATraceFileDoesNotTakeTheClosedStandardOutput) {
  ProcessOptions options;
  options.standardOutput = StandardOutput::closed;
  ProcessResult result = Run({"missing.lsp"}, options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError,
            "lspcolor: can't open 'missing.lsp': no such file\nlspcolor: error writing output: Bad file descriptor\n");
  EXPECT_EQ(TraceText(), "Can't open file missing.lsp, error = 2\n");
}

TEST_F(RunTest, ANonBlockingOutputThatFillsUpIsWaitedFor) {
  std::string text;
  while (text.size() < (1u << 20)) text += kFixture;
  dir.Write("demo.lsp", text);
  ProcessOptions options;
  options.standardOutput = StandardOutput::nonBlockingPipeReadSlowly;
  ProcessResult result = Run({"demo.lsp"}, options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(CheckPage(result.standardOutput, text, "demo.lsp"), "");
}

TEST_F(RunTest, ConvertsWithTheOtherStandardStreamsClosed) {
  dir.Write("demo.lsp", kFixture);
  ProcessOptions options;
  options.closeStandardInputAndError = true;
  ProcessResult result = Run({"demo.lsp"}, options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, Prologue("demo.lsp") + kFixtureLines + kEpilogue);
  EXPECT_EQ(ReadFileBytes(dir.path / "demo.lsp"), kFixture);
}

TEST_F(RunTest, TracesAFailedOpenWithTheOtherStandardStreamsClosed) {
  ProcessOptions options;
  options.closeStandardInputAndError = true;
  ProcessResult result = Run({"missing.lsp"}, options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "Unable to open input file 'missing.lsp'\n");
  EXPECT_EQ(TraceText(), "Can't open file missing.lsp, error = 2\n");
}

// A terminal as the source: the text is typed after the run has started,
// and ends where the typist ends it (^D at the start of a line).
TEST_F(RunTest, ReadsATerminalUntilItsEnd) {
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const std::string typedAt = ::ptsname(terminal);
  std::thread typist([terminal] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const char* typed : {"; hi\n", "(princ \"a\n", "b\")\n", "\x04"}) {
      if (::write(terminal, typed, std::strlen(typed)) < 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  // The typed lines arrive with LF ends; their page is the CR LF fixture's.
  ProcessResult result = Run({typedAt});
  typist.join();
  ::close(terminal);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, Prologue(typedAt) + kFixtureLines + kEpilogue);
}

TEST_F(RunTest, ConvertsTheShippedExample) {
  // A copy of its own: other tests convert the shipped file too, and two
  // runs on one file refuse each other.
  std::string source = ReadFileBytes(std::string(LSPCOLOR_EXAMPLES_DIR) + "/gridlbl.lsp");
  const std::string example = dir.Write("gridlbl.lsp", source);
  ASSERT_NE(source.find("\r\n"), std::string::npos);
  ProcessResult result = Run({example});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.standardOutput.ends_with("</FONT>\n" + kEpilogue));
  EXPECT_EQ(std::count(result.standardOutput.begin(), result.standardOutput.end(), '\n'),
            13 + std::count(source.begin(), source.end(), '\n') + 3);
  EXPECT_EQ(result.standardOutput.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace lspcolor::testing
