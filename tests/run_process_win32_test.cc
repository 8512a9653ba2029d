// What the run does differently on Windows: CR LF line ends from text-mode
// output, the share-mode hold, the causes from GetLastError and names from
// the UTF-16 command line. (Wine shows the debugger output on the Unix side
// only, so the trace line is checked from CTest; see tests/CMakeLists.txt.)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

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
  const char* reason;  // the standard error line's
};

std::string OpenFailureMessage(const std::string& name, const char* reason) {
  return "lspcolor: can't open '" + name + "': " + reason + "\r\n";
}

TEST_F(WindowsRunTest, OpenFailuresGiveTheirCause) {
  std::filesystem::create_directory(dir.path / "folder.lsp");
  const OpenFailureCase cases[] = {
      {"a missing file", "missing.lsp", 2, "no such file"},
      {"a missing folder on the path", "nofolder\\x.lsp", 3, "no such folder on its path or not a valid name"},
      {"a folder", "folder.lsp", 5, "it is a folder"},
  };
  for (const OpenFailureCase& row : cases) {
    SCOPED_TRACE(row.comment);
    std::filesystem::remove(tracePath);
    ProcessResult result = Run({row.argument});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "Unable to open input file '" + row.argument + "'\r\n");
    EXPECT_EQ(result.standardError, OpenFailureMessage(row.argument, row.reason));
    EXPECT_EQ(ReadFileBytes(tracePath),
              "Can't open file " + row.argument + ", error = " + std::to_string(row.cause) + "\n");
  }
}

// A file whose access list grants nobody anything: access denied, which
// is not a folder.
TEST_F(WindowsRunTest, AFileNobodyMayReadIsPermissionDenied) {
  const std::string path = dir.Write("secret.lsp", "(princ)\r\n");
  SECURITY_DESCRIPTOR descriptor;
  ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ACL empty;
  ASSERT_TRUE(::InitializeAcl(&empty, sizeof empty, ACL_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, &empty, FALSE));
  ASSERT_TRUE(::SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, &descriptor));
  HANDLE self = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (self != INVALID_HANDLE_VALUE) {
    ::CloseHandle(self);
    GTEST_SKIP() << "this system does not enforce a file's access list";
  }
  ProcessResult result = Run({"secret.lsp"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "Unable to open input file 'secret.lsp'\r\n");
  EXPECT_EQ(result.standardError, OpenFailureMessage("secret.lsp", "permission denied"));
  EXPECT_EQ(ReadFileBytes(tracePath), "Can't open file secret.lsp, error = 5\n");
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
    EXPECT_EQ(result.standardError, OpenFailureMessage("held.lsp", "held by another program"));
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

// A file name (UTF-8) and its bytes in each ANSI code page that holds all of
// its letters; a code page missing here does not hold them all. (The bytes
// are iconv's, which Windows' tables give too.)
struct NameCase {
  const char* comment;
  std::string name;
  std::map<unsigned, std::string> inCodePage;
};

std::filesystem::path Utf8Path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// The name is opened by its UTF-16 form, whatever the ANSI code page, and
// written into the page and the messages as the ANSI command line gives it
// where the code page holds all of it, in UTF-8 where it does not.
// Run under each code page of the table: CTest does 1252 (Wine's default),
// 1251 and 936 (tests/CMakeLists.txt).
TEST_F(WindowsRunTest, NamesOpenInAnyCodePageAndAreWrittenInItOrInUtf8) {
  const unsigned codePage = ::GetACP();
  if (const char* wanted = std::getenv("LSPCOLOR_TEST_CODE_PAGE")) {
    ASSERT_EQ(codePage, std::stoul(wanted)) << "the locale of this run did not give its code page";
  }
  if (codePage != 1252 && codePage != 1251 && codePage != 936) {
    GTEST_SKIP() << "the table has no bytes for code page " << codePage;
  }
  const NameCase cases[] = {
      {"Chinese", "chhtext-\xE6\x89\xB9\xE9\x87\x8F\xE6\x94\xB9\xE5\xAD\x97\xE9\xAB\x98.lsp",
       {{936, "chhtext-\xC5\xFA\xC1\xBF\xB8\xC4\xD7\xD6\xB8\xDF.lsp"}}},
      {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.lsp",
       {{1251, "\xCF\xF0\xE8\xE2\xE5\xF2.lsp"}, {936, "\xA7\xB1\xA7\xE2\xA7\xDA\xA7\xD3\xA7\xD6\xA7\xE4.lsp"}}},
      {"accented", "r\xC3\xA9sum\xC3\xA9.lsp", {{1252, "r\xE9sum\xE9.lsp"}, {936, "r\xA8\xA6sum\xA8\xA6.lsp"}}},
      {"accented and Chinese: the whole name in one form", "cr\xC3\xA8me-\xE6\x89\xB9.lsp",
       {{936, "cr\xA8\xA8me-\xC5\xFA.lsp"}}},
      {"a letter that 1252 only fits (best fit: a)", "M\xC4\x81ori.lsp", {{936, "M\xA8\xA1ori.lsp"}}},
      {"beyond the BMP (a surrogate pair)", "smile-\xF0\x9F\x98\x80.lsp", {}},
      {"with an ampersand", "A&B-\xD0\x9F.lsp", {{1251, "A&B-\xCF.lsp"}, {936, "A&B-\xA7\xB1.lsp"}}},
  };
  // What the ANSI command line would make of "Māori.lsp" under 1252: a
  // different file, never to be opened instead.
  dir.Write("Maori.lsp", "; the look-alike\n");
  for (const NameCase& row : cases) {
    SCOPED_TRACE(row.comment);
    const auto held = row.inCodePage.find(codePage);
    const std::string written = held != row.inCodePage.end() ? held->second : row.name;
    std::string inPage = written;
    if (const std::size_t amp = inPage.find('&'); amp != std::string::npos) inPage.replace(amp, 1, "&amp;");
    {
      std::ofstream file(dir.path / Utf8Path(row.name), std::ios::binary);
      file << "; " << row.comment << "\n";
      ASSERT_TRUE(file) << "cannot write the file";
    }

    ProcessResult page = Run({row.name, row.name});  // the name as the background, too
    EXPECT_EQ(page.exitStatus, 0);
    EXPECT_EQ(page.standardError, "");
    EXPECT_TRUE(page.standardOutput.starts_with("<HTML>\r\n<HEAD>\r\n<TITLE>" + inPage + "</TITLE>\r\n</HEAD>\r\n"
                                                "<BODY BACKGROUND=\"" + inPage + "\">\r\n<CENTER><H1>" + inPage +
                                                "</H1></CENTER>\r\n"))
        << page.standardOutput;
    EXPECT_NE(page.standardOutput.find("<I>; " + std::string(row.comment) + "</I>"), std::string::npos)
        << "not the file's own text: " << page.standardOutput;

    std::filesystem::remove(tracePath);
    ProcessResult missing = Run({"gone-" + row.name});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.standardOutput, "Unable to open input file 'gone-" + inPage + "'\r\n");
    EXPECT_EQ(ReadFileBytes(tracePath), "Can't open file gone-" + written + ", error = 2\n");
  }
}

// With a charset setting the page writes the name from the wide command
// line, whatever the ANSI code page: in UTF-8 on a page that declares
// UTF-8, as references on any other.
TEST_F(WindowsRunTest, WithACharsetTheNameComesFromTheWideCommandLine) {
  // café.lsp fits code page 1252 (E9) and 936 (A8 A6); café-批.lsp only 936.
  const std::string cafe = "caf\xC3\xA9.lsp";
  const std::string both = "caf\xC3\xA9-\xE6\x89\xB9.lsp";
  for (const std::string& name : {cafe, both}) {
    std::ofstream file(dir.path / Utf8Path(name), std::ios::binary);
    file << "(princ \"caf\xC3\xA9\")\n";
    ASSERT_TRUE(file) << "cannot write the file";
  }
  const std::string meta = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=";
  const struct {
    std::string name;
    std::string charset;
    std::string declared;
    std::string shown;
  } cases[] = {
      {cafe, "auto", meta + "utf-8\">\r\n", cafe},
      {cafe, "windows-1252", meta + "windows-1252\">\r\n", "caf&#xE9;.lsp"},
      {both, "auto", meta + "utf-8\">\r\n", both},
      {both, "gbk", meta + "gbk\">\r\n", "caf&#xE9;-&#x6279;.lsp"},
      {both, "windows-1252", meta + "windows-1252\">\r\n", "caf&#xE9;-&#x6279;.lsp"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name + " with " + row.charset);
    const std::string& name = row.name;
    ProcessOptions options;
    options.environment = {{"LSPCOLOR_TRACE", "off"}, {"LSPCOLOR_CHARSET", row.charset}};
    ProcessResult page = Run({name, name}, options);
    EXPECT_EQ(page.exitStatus, 0);
    EXPECT_TRUE(page.standardOutput.starts_with("<HTML>\r\n<HEAD>\r\n" + row.declared + "<TITLE>" + row.shown +
                                                "</TITLE>\r\n</HEAD>\r\n<BODY BACKGROUND=\"" + row.shown +
                                                "\">\r\n<CENTER><H1>" + row.shown + "</H1></CENTER>\r\n"))
        << page.standardOutput;
  }
}

}  // namespace
}  // namespace lspcolor::testing
