// The program as a user runs it: a real process on real files, checked by
// exit status and output bytes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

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
  dir.Write("nul.lsp", std::string("caf\xE9\r\n\x1A\0(never)\r\n", 14));
  ProcessResult result = Run({"nul.lsp"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, Prologue("nul.lsp") + "caf\xE9\n\x1A\n" + kEpilogue);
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
}

TEST_F(RunTest, ReadsAFileWhoseSizeReadsZero) {
  // Files under /proc report size 0 and still have text.
  if (!std::filesystem::exists("/proc/version")) GTEST_SKIP() << "no /proc/version";
  std::string text = ReadFileBytes("/proc/version");
  ASSERT_FALSE(text.empty());
  ProcessResult result = Run({"/proc/version"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(std::count(result.standardOutput.begin(), result.standardOutput.end(), '\n'),
            13 + std::count(text.begin(), text.end(), '\n') + 3);
  EXPECT_TRUE(result.standardOutput.ends_with(kEpilogue));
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
};

TEST_F(RunTest, OpenFailuresGiveTheFailureLineAndTheirCause) {
  dir.Write("plain.lsp", "x");
  std::filesystem::create_directory(dir.path / "folder.lsp");
  const OpenFailureCase cases[] = {
      {"a missing file", "missing.lsp", 2},
      {"a missing folder on the path", "nofolder/x.lsp", 3},
      {"a file used as a folder", "plain.lsp/x.lsp", 3},
      {"a name too long", std::string(5000, 'n'), 3},
      {"an empty name", "", 3},
      {"a folder", "folder.lsp", 5},
  };
  for (const OpenFailureCase& row : cases) {
    SCOPED_TRACE(row.comment);
    std::filesystem::remove(tracePath);
    ProcessResult result = Run({row.argument, "ignored.gif"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "Unable to open input file '" + row.argument + "'\n");
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(TraceText(), "Can't open file " + row.argument + ", error = " + std::to_string(row.cause) + "\n");
  }
}

TEST_F(RunTest, AFileHeldByAnotherProcessIsRefusedWithCauseEleven) {
  std::string path = dir.Write("held.lsp", kFixture);
  int holder = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  ProcessResult result = Run({"held.lsp"});
  ::close(holder);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "Unable to open input file 'held.lsp'\n");
  EXPECT_EQ(TraceText(), "Can't open file held.lsp, error = 11\n");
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

TEST_F(RunTest, ConvertsTheShippedExample) {
  const std::string example = std::string(LSPCOLOR_EXAMPLES_DIR) + "/gridlbl.lsp";
  std::string source = ReadFileBytes(example);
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
