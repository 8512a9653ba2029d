// lspcolor-site-map run as a real process on real files: its output is
// the library's map, byte for byte, and every failure one line and status 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "site/map_format.h"
#include "site/site_map.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace lspcolor::site {
namespace {

using lspcolor::testing::ProcessOptions;
using lspcolor::testing::ProcessResult;
using lspcolor::testing::ReadFileBytes;
using lspcolor::testing::RunProcess;
using lspcolor::testing::StandardOutput;
using lspcolor::testing::TempDir;

// Runs the map program as its own process on files in temporary folders and compares its exit
// status, standard output and standard error with what is expected. The expected output comes from
// the library: MapFileBytes and WriteMap get the same bytes and the same name in this process, and
// the two results must be equal as strings. Failures must give status 1 and a one-line message.
// Two tests reach further: one runs the shell loop taken from the documentation, the other samples
// a folder of real files if there is one.
ProcessResult RunMap(const std::vector<std::string>& arguments, ProcessOptions options = {}) {
  return RunProcess(LSPCOLOR_SITE_MAP_PROGRAM, arguments, options);
}

// The name goes into the map as given, so it must be the exact argument the tool got. A text
// problem is a non-fatal failure here: the test is marked failed, but the caller still gets a
// string to compare.
std::string Expected(std::string_view bytes, std::string_view name) {
  SourceMap map;
  EXPECT_EQ(MapFileBytes(bytes, map), TextProblem::none);
  return WriteMap(map, name);
}

// True if the first newline is also the last character: "a\n" passes, while "a", "a\nb\n" and an
// empty text don't. The test for empty must stay first, since back() needs a character.
bool IsOneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

TEST(SiteMapTool, WritesTheMapOfAFile) {
  TempDir dir;
  const std::string source = ";; Draws a box.\n(defun c:Box () (Frame) (load \"util\"))\n";
  const std::string path = dir.Write("box.lsp", source);
  const ProcessResult result = RunMap({path});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.standardOutput, Expected(source, path));
  // Equality with the library's map can't show a mistake both share, so this line is spelled out:
  // the comment above the defun is its description, and the name keeps its letter case.
  EXPECT_NE(result.standardOutput.find("\tcommand\t0\tc:Box\tDraws a box.\n"), std::string::npos);

  // The name as given, from the folder it is given in.
  ProcessOptions inDir;
  inDir.workingDirectory = dir.path.string();
  EXPECT_EQ(RunMap({"box.lsp"}, inDir).standardOutput, Expected(source, "box.lsp"));
}

TEST(SiteMapTool, ANameEndingInDclIsMappedAsADialogFile) {
  TempDir dir;
  const std::string source = "box : dialog { : button { key = \"ok\"; } }\n";
  // The bytes are the same under each name, so only the ending can change the reading.
  for (const char* name : {"box.dcl", "BOX.Dcl", "box.lsp"}) {
    const std::string path = dir.Write(name, source);
    const ProcessResult result = RunMap({path});
    EXPECT_EQ(result.exitStatus, 0) << name;
    // Enough for these three names: "box.dcl" and "BOX.Dcl" both end in "cl", "box.lsp" doesn't. A
    // new name with another letter case there, such as "BOX.DCL", would need a different test.
    const bool dialog = std::string_view(name).ends_with("cl");
    SourceMap map;
    std::string shown;
    ASSERT_EQ(ReadMap(result.standardOutput, map, shown), "") << name;
    EXPECT_EQ(map.reading, dialog ? Reading::dcl : Reading::autolisp) << name;
    EXPECT_EQ(map.keys.size(), dialog ? 1u : 0u) << name;
    // The newline in front makes the piece match a whole line, not the tail of a longer one.
    EXPECT_EQ(result.standardOutput.find("\ndialog\t1\t1\tbox\n") != std::string::npos, dialog) << name;
  }
}

TEST(SiteMapTool, AFileThatStopsAtANulIsMappedThatFarAndSaysSo) {
  TempDir dir;
  // The length is given because a plain char pointer would end at the NUL: 15 bytes of the first
  // line, the NUL, and 15 of the second make 31.
  const std::string source("(defun f () 1)\n\0(defun g () 2)\n", 31);
  const std::string path = dir.Write("nul.lsp", source);
  const ProcessResult result = RunMap({path});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, Expected(source, path));
  EXPECT_NE(result.standardOutput.find("\nstop\tnul\n"), std::string::npos);
  EXPECT_EQ(result.standardOutput.find("\tg\t"), std::string::npos);
}

TEST(SiteMapTool, FailuresAreOneLineAndStatusOne) {
  TempDir dir;
  // This file is never written, so opening it fails, and the newline in its name would split a
  // message that copied the name raw.
  const std::string missing = (dir.path / "gone\n.lsp").string();
  // The byte order mark of little-endian UTF-16, one whole unit for "(", then half a unit: an odd
  // number of bytes can't be UTF-16.
  const std::string oddUtf16 = dir.Write("odd.lsp", std::string("\xFF\xFE(\0f", 5));
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  };
  const Case cases[] = {
      {{missing}, "can't open '"},
      {{dir.path.string()}, "access denied, or a folder"},
      {{oddUtf16}, "no text in '"},
      {{}, "Usage: lspcolor-site-map SOURCE.lsp"},
      {{oddUtf16, oddUtf16}, "Usage: lspcolor-site-map SOURCE.lsp"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = RunMap(c.arguments);
    EXPECT_EQ(result.exitStatus, 1) << c.says;
    EXPECT_EQ(result.standardOutput, "") << c.says;
    EXPECT_TRUE(IsOneLine(result.standardError)) << result.standardError;
    EXPECT_NE(result.standardError.find(c.says), std::string::npos) << result.standardError;
  }
  EXPECT_NE(RunMap({missing}).standardError.find("gone"), std::string::npos);  // named, on one line

  if (::geteuid() != 0) {  // root reads any file
    const std::string locked = dir.Write("locked.lsp", "(a)");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    const ProcessResult result = RunMap({locked});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("locked.lsp"), std::string::npos);
  }
}

TEST(SiteMapTool, ALostWriteIsAFailure) {
  TempDir dir;
  const std::string path = dir.Write("a.lsp", "(defun f () 1)\n");
  ProcessOptions full;
  full.standardOutput = StandardOutput::devFull;
  // A short map may sit in a buffer until the last flush, so a status settled before that flush
  // would miss the failed write.
  const ProcessResult result = RunMap({path}, full);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(IsOneLine(result.standardError)) << result.standardError;
  EXPECT_NE(result.standardError.find("can't write the map of '"), std::string::npos);
}

// The documented batch loop, run as written: a map for each file that maps,
// none (and no part of one) for a file that fails, and xargs's status.
TEST(SiteMapTool, TheDocumentedBatchLoop) {
  const std::string doc = ReadFileBytes(LSPCOLOR_SITE_MAP_DOC);
  const std::size_t start = doc.find("    cd LIBRARY\n");
  ASSERT_NE(start, std::string::npos);
  // The blank line ends the script. `end` is the newline of the last script line, so the loop
  // still takes that line and stops after it.
  const std::size_t end = doc.find("\n\n", start);
  std::string script;
  for (std::size_t at = doc.find('\n', start) + 1; at < end;) {
    const std::size_t feed = doc.find('\n', at);
    // Drops the four-space indent: for "    ab\n" at 0 the feed is at 6, and 6 - 0 - 4 leaves
    // "ab". Each line of the block must have that indent. The `cd LIBRARY` line is left out, as
    // workingDirectory takes its place.
    script.append(doc, at + 4, feed - at - 4).push_back('\n');
    at = feed + 1;
  }
  TempDir library;
  TempDir maps;
  std::filesystem::create_directories(library.path / "sub" / "deeper");
  const std::string good = ";; Says hi.\n(defun c:Hi () (princ \"hi\"))\n";
  library.Write("top.LSP", good);
  library.Write("sub/deeper/b.lsp", good);
  library.Write("sub/odd.lsp", std::string("\xFF\xFE(\0f", 5));
  ProcessOptions options;
  options.workingDirectory = library.path.string();
  // The tool's folder comes first in PATH, so the script finds the program by its bare name.
  options.environment = {{"MAPS", maps.path.string()},
                         {"PATH", std::filesystem::path(LSPCOLOR_SITE_MAP_PROGRAM).parent_path().string() +
                                      ":/usr/bin:/bin"}};
  const ProcessResult result = RunProcess("/bin/sh", {"-c", script}, options);
  // xargs exits with 123 when a command it ran ended with a status from 1 to 125, here the 1 for
  // sub/odd.lsp.
  EXPECT_EQ(result.exitStatus, 123) << result.standardError;
  EXPECT_NE(result.standardError.find("'./sub/odd.lsp'"), std::string::npos) << result.standardError;
  EXPECT_EQ(ReadFileBytes(maps.path / "top.LSP.map"), Expected(good, "./top.LSP"));
  EXPECT_EQ(ReadFileBytes(maps.path / "sub/deeper/b.lsp.map"), Expected(good, "./sub/deeper/b.lsp"));
  std::vector<std::string> left;
  // Lists whatever files are left, so an empty or half-written map for odd.lsp fails the test too.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(maps.path)) {
    if (entry.is_regular_file()) left.push_back(entry.path().lexically_relative(maps.path).string());
  }
  // Directory iteration has no set order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"sub/deeper/b.lsp.map", "top.LSP.map"}));
}

TEST(SiteMapTool, RealAutoLispFiles) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  // Every 40th file, in a fixed order: the process on real files; the
  // library's test maps them all.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.is_regular_file() && FoldName(entry.path().extension().string()) == ".lsp") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 1000u);
  int run = 0;
  for (std::size_t i = 0; i < files.size(); i += 40, ++run) {
    const std::string path = files[i].string();
    const std::string bytes = ReadFileBytes(files[i]);
    SourceMap map;
    // The tool would rightly fail on a file without usable text, so such files are passed over,
    // though the loop header still counts them in `run`.
    if (MapFileBytes(bytes, map) != TextProblem::none) continue;
    const ProcessResult result = RunMap({path});
    EXPECT_EQ(result.exitStatus, 0) << path << ": " << result.standardError;
    EXPECT_EQ(result.standardOutput, WriteMap(map, path)) << path;
  }
  // More than 40 steps of 40 means index 1600 was reached, so the corpus must hold at least 1601
  // files.
  EXPECT_GT(run, 40);
}

}  // namespace
}  // namespace lspcolor::site
