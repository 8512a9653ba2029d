// What the run does differently on Windows: CR LF line ends from text-mode
// output, the share-mode hold and the causes from GetLastError. (Wine shows
// the debugger output on the Unix side only, so the trace line is checked
// from CTest; see tests/CMakeLists.txt.)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/process.h"
#include "support/temp_dir.h"

namespace lspcolor::testing {
namespace {

const std::string kProgram = LSPCOLOR_PROGRAM;

class WindowsRunTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string tracePath = (dir.path / "trace.log").string();

  ProcessResult Run(const std::vector<std::string>& arguments, ProcessOptions options = {}) {
    if (options.environment.empty()) options.environment.emplace_back("LSPCOLOR_TRACE_FILE", tracePath);
    options.workingDirectory = dir.path.string();
    return RunProcess(kProgram, arguments, options);
  }
};

TEST_F(WindowsRunTest, EveryOutputLineEndsInCrLf) {
  dir.Write("demo.lsp", "; hi\r\n(princ \"a\r\nb\")\n");
  ProcessResult result = Run({"demo.lsp", "paper.gif"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput,
            "<HTML>\r\n<HEAD>\r\n<TITLE>demo.lsp</TITLE>\r\n</HEAD>\r\n<BODY BACKGROUND=\"paper.gif\">\r\n"
            "<CENTER><H1>demo.lsp</H1></CENTER>\r\n<SCRIPT LANGUAGE=\"JavaScript\">\r\n"
            "<!--  Hide script contents from old browsers\r\n"
            "document.write(\"Last Modified: \" + document.lastModified)\r\n"
            "// End hiding of contents from old browsers  -->\r\n</SCRIPT>\r\n<HR SIZE=5>\r\n<PRE>\r\n"
            "<FONT COLOR=\"#008000\"><I>; hi</I></FONT>\r\n"
            "<FONT COLOR=\"#800000\">(</FONT><B><FONT COLOR=\"#0000FF\">princ</FONT></B> "
            "<FONT COLOR=\"#FF0000\">&quot;a\r\n"
            "b&quot;</FONT><FONT COLOR=\"#800000\">)</FONT>\r\n"
            "</PRE>\r\n</BODY>\r\n</HTML>\r\n");
}

TEST_F(WindowsRunTest, UsageLine) {
  ProcessResult result = Run({});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, "Usage: " + kProgram + " sourceFile [background]\r\n");
}

struct OpenFailureCase {
  const char* comment;
  std::string argument;
  unsigned cause;
};

TEST_F(WindowsRunTest, OpenFailuresGiveTheirCause) {
  std::filesystem::create_directory(dir.path / "folder.lsp");
  const OpenFailureCase cases[] = {
      {"a missing file", "missing.lsp", 2},
      {"a missing folder on the path", "nofolder\\x.lsp", 3},
      {"a folder", "folder.lsp", 5},
  };
  for (const OpenFailureCase& row : cases) {
    SCOPED_TRACE(row.comment);
    std::filesystem::remove(tracePath);
    ProcessResult result = Run({row.argument});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "Unable to open input file '" + row.argument + "'\r\n");
    EXPECT_EQ(ReadFileBytes(tracePath),
              "Can't open file " + row.argument + ", error = " + std::to_string(row.cause) + "\n");
  }
}

TEST_F(WindowsRunTest, AFileOpenElsewhereEvenForReadingIsASharingViolation) {
  std::string path = dir.Write("held.lsp", "(princ)\r\n");
  for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
    SCOPED_TRACE(share);
    std::filesystem::remove(tracePath);
    HANDLE holder = ::CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ProcessResult result = Run({"held.lsp"});
    ::CloseHandle(holder);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(ReadFileBytes(tracePath), "Can't open file held.lsp, error = 11\n");
  }
  // Released: the same file converts.
  EXPECT_EQ(Run({"held.lsp"}).exitStatus, 0);
}

TEST_F(WindowsRunTest, ALineLongerThanABlockComesOutWhole) {
  // Its markup is far larger than one write; the blocks join up exactly.
  constexpr std::size_t kHashes = 100000;
  dir.Write("long.lsp", std::string(kHashes, '#') + "\r\n");
  ProcessResult result = Run({"long.lsp"});
  EXPECT_EQ(result.exitStatus, 0);
  std::string line;
  for (std::size_t i = 0; i < kHashes; ++i) line += "<FONT COLOR=\"#0000FF\"><B>#</B></FONT>";
  const std::size_t start = result.standardOutput.find("<PRE>\r\n") + 7;
  EXPECT_EQ(result.standardOutput.substr(start), line + "\r\n</PRE>\r\n</BODY>\r\n</HTML>\r\n");
}

TEST_F(WindowsRunTest, TheFailureLineAndTheTraceEscapeControlBytes) {
  dir.Write("trace.log", "an earlier line\n");
  ProcessResult result = Run({"<img src=x>\x01.lsp"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "Unable to open input file '&lt;img src=x&gt;\\x01.lsp'\r\n");
  const std::string trace = ReadFileBytes(tracePath);
  EXPECT_TRUE(trace.starts_with("an earlier line\nCan't open file <img src=x>\\x01.lsp, error = ")) << trace;
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2);
}

}  // namespace
}  // namespace lspcolor::testing
