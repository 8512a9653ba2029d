// lspcolor-site's run as a real process on real folders: the same site on
// any number of jobs, a second run that rewrites only what changed and
// ends as a fresh build does, the sources it skips and why, and the map
// step run under xargs -P as docs/site-at-scale.md writes it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace lspcolor::site {
namespace {

namespace fs = std::filesystem;
using lspcolor::testing::ProcessOptions;
using lspcolor::testing::ProcessResult;
using lspcolor::testing::ReadFileBytes;
using lspcolor::testing::RunProcess;
using lspcolor::testing::TempDir;

constexpr const char* kState = ".lspcolor-site-state";

// The pieces one after the other (GCC 12 warns falsely on "lit" + string).
std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) joined.append(piece);
  return joined;
}

ProcessResult RunSite(const std::vector<std::string>& arguments, ProcessOptions options = {}) {
  return RunProcess(LSPCOLOR_SITE_PROGRAM, arguments, options);
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::map<std::string, std::string> FilesUnder(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files[entry.path().lexically_relative(root).generic_string()] = ReadFileBytes(entry.path());
  }
  return files;
}

// The names of the files that only one of `a` and `b` holds, or that
// they hold with other bytes: short to read where a whole site is not.
std::vector<std::string> Differing(const std::map<std::string, std::string>& a,
                                   const std::map<std::string, std::string>& b) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : a) {
    if (!b.contains(name) || b.at(name) != bytes) names.push_back(name);
  }
  for (const auto& [name, bytes] : b) {
    if (!a.contains(name)) names.push_back(name);
  }
  return names;
}

// A library whose pages link to each other: main calls box and frame and
// loads lib/box; the café file calls box; latin and wide stand alone.
void WriteLibrary(const fs::path& root) {
  WriteFile(root / "main.lsp", ";; Go.\n(defun c:Go () (Box 1) (frame) (load \"lib/box\") (gone))\n");
  WriteFile(root / "lib" / "BOX.LSP", ";; A box.\n(defun box (n) (c:go))\n");
  WriteFile(root / "lib" / "frame.lsp", "(defun frame () (princ))\n");
  WriteFile(root / "my lib" / "caf\xC3\xA9 #1.lsp", "(defun caf\xC3\xA9 () (box 2))\n");
  WriteFile(root / "latin.Lsp", ";; Stra\xDF" "e\n(defun stra\xDF" "e () 1)\n");
  WriteFile(root / "wide.lsp", std::string("\xFF\xFE(\0f\0)\0", 8));
}

// Every file under `root` but the state set to one old time, so that a
// later write shows whatever the clock's grain.
const fs::file_time_type kOld = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);

void AgeFiles(const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), kOld);
  }
}

std::set<std::string> WrittenSinceAged(const fs::path& root) {
  std::set<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).generic_string();
    if (entry.is_regular_file() && name != kState && fs::last_write_time(entry.path()) != kOld) written.insert(name);
  }
  return written;
}

TEST(SiteBuild, TheSameSiteOnAnyNumberOfJobs) {
  TempDir dir;
  WriteLibrary(dir.path / "library");
  const std::string library = (dir.path / "library").string();
  const ProcessResult one = RunSite({"--jobs", "1", library, (dir.path / "one").string()});
  ASSERT_EQ(one.exitStatus, 0) << one.standardError;
  EXPECT_EQ(one.standardOutput, "lspcolor-site: 7 pages written, 0 unchanged, 0 removed\n");
  const auto expected = FilesUnder(dir.path / "one");
  ProcessOptions threeJobs;
  threeJobs.environment = {{"LSPCOLOR_JOBS", "3"}};
  const std::vector<std::pair<std::vector<std::string>, ProcessOptions>> runs = {
      {{"-j", "8", library}, {}}, {{"-j64", library}, {}}, {{"--jobs=2", library}, {}},
      {{library}, threeJobs}, {{library}, {}}};
  int run = 0;
  for (auto [arguments, options] : runs) {
    const fs::path output = dir.path / (Joined({"run", std::to_string(run++)}));
    arguments.push_back(output.string());
    const ProcessResult result = RunSite(arguments, options);
    EXPECT_EQ(result.exitStatus, 0) << arguments.front() << result.standardError;
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(Differing(FilesUnder(output), expected), std::vector<std::string>{}) << arguments.front();
  }
}

TEST(SiteBuild, ABadNumberOfJobsIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  WriteLibrary(dir.path / "library");
  struct Case {
    std::vector<std::string> arguments;
    const char* jobsVariable;
    const char* says;
  };
  const Case cases[] = {
      {{"--jobs", "0"}, "", "--jobs is '0', which is not a whole number from 1 to 1024"},
      {{"-j", "two"}, "", "-j is 'two', which is not"},
      {{"-j1025"}, "", "-j is '1025', which is not"},
      {{"--jobs=-3"}, "", "--jobs is '-3', which is not"},
      {{}, "many", "LSPCOLOR_JOBS is 'many', which is not a whole number"},
      {{}, "04", "LSPCOLOR_JOBS is '04', which is not"},
      {{"LIBRARY", "SITE", "--jobs"}, "", "Usage: lspcolor-site"},
      {{"--fast"}, "", "Usage: lspcolor-site"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    if (arguments.empty() || arguments.front() != "LIBRARY") arguments.insert(arguments.end(), {"LIBRARY", "SITE"});
    for (std::string& argument : arguments) {
      if (argument == "LIBRARY") argument = (dir.path / "library").string();
      if (argument == "SITE") argument = (dir.path / "site").string();
    }
    ProcessOptions options;
    if (*c.jobsVariable != '\0') options.environment = {{"LSPCOLOR_JOBS", c.jobsVariable}};
    const ProcessResult result = RunSite(arguments, options);
    EXPECT_EQ(result.exitStatus, 1) << c.says;
    EXPECT_NE(result.standardError.find(c.says), std::string::npos) << result.standardError;
    EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1) << result.standardError;
    EXPECT_FALSE(fs::exists(dir.path / "site")) << c.says;
  }
  // The option wins over the variable.
  ProcessOptions badVariable;
  badVariable.environment = {{"LSPCOLOR_JOBS", "2"}};
  EXPECT_EQ(RunSite({"-j", "1", (dir.path / "library").string(), (dir.path / "site").string()}, badVariable).exitStatus,
            0);
}

// Each change to the library, then a second run into the same output:
// what it says, which files it wrote, and that the output is a fresh
// build's, byte for byte (the state's times are the sources' own).
TEST(SiteBuild, ASecondRunRewritesOnlyWhatChangedAndEqualsAFreshBuild) {
  TempDir dir;
  const fs::path library = dir.path / "library";
  const fs::path site = dir.path / "site";
  WriteLibrary(library);
  ASSERT_EQ(RunSite({library.string(), site.string()}).exitStatus, 0);
  struct Case {
    const char* change;
    std::function<void()> apply;
    const char* says;
    std::set<std::string> written;
    const char* charset = nullptr;  // LSPCOLOR_CHARSET of the second run and its fresh build
  };
  const Case cases[] = {
      {"nothing", [] {}, "0 pages written, 7 unchanged, 0 removed", {}},
      {"a source touched",
       [&] { fs::last_write_time(library / "latin.Lsp", fs::file_time_type::clock::now()); },
       "0 pages written, 7 unchanged, 0 removed",
       {}},
      {"a body changed, its definitions in place",
       [&] { WriteFile(library / "lib" / "frame.lsp", "(defun frame () (princ \"|\"))\n"); },
       "2 pages written, 5 unchanged, 0 removed",
       {"lib/frame.lsp", "lib/frame.lsp.html", "index.html"}},
      {"a definition moved down a line",
       [&] { WriteFile(library / "lib" / "BOX.LSP", ";; A box.\n\n(defun box (n) (c:go))\n"); },
       "4 pages written, 3 unchanged, 0 removed",
       {"lib/BOX.LSP", "lib/BOX.LSP.html", "main.lsp.html", "my lib/caf\xC3\xA9 #1.lsp.html", "index.html"}},
      {"a definition vanished with its source",
       [&] { fs::remove(library / "lib" / "frame.lsp"); },
       "2 pages written, 4 unchanged, 1 removed",
       {"main.lsp.html", "index.html"}},
      {"a called name defined in a new folder",
       [&] { WriteFile(library / "a new" / "gone.lsp", "(defun gone () nil)\n"); },
       // The new folder shifts the later folders' numbers in the index,
       // which the pages in them link to.
       "5 pages written, 2 unchanged, 0 removed",
       {"a new/gone.lsp", "a new/gone.lsp.html", "main.lsp.html", "lib/BOX.LSP.html", "my lib/caf\xC3\xA9 #1.lsp.html",
        "index.html"}},
      {"a folder emptied", [&] { fs::remove_all(library / "a new"); }, "4 pages written, 2 unchanged, 1 removed",
       {"main.lsp.html", "lib/BOX.LSP.html", "my lib/caf\xC3\xA9 #1.lsp.html", "index.html"}},
      {"a source that sets a tile of a dialog the folder lacks",
       [&] {
         WriteFile(library / "ask.lsp",
                   "(defun c:Ask (/ id)\n  (setq id (load_dialog \"num\"))\n  (new_dialog \"numinc\" id)\n"
                   "  (set_tile \"n\" \"1\"))\n");
       },
       "2 pages written, 5 unchanged, 0 removed",
       {"ask.lsp", "ask.lsp.html", "index.html"}},
      {"the dialog file added: the page that sets its tile links to it",
       [&] { WriteFile(library / "num.dcl", "numinc : dialog {\n  : edit_box { key = \"n\"; }\n}\n"); },
       "3 pages written, 5 unchanged, 0 removed",
       {"num.dcl", "num.dcl.html", "ask.lsp.html", "index.html"}},
      {"the 8-bit sources' set named", [] {}, "2 pages written, 6 unchanged, 0 removed",
       {"latin.Lsp.html", "index.html"}, "windows-1252"},
      {"the set no longer named", [] {}, "2 pages written, 6 unchanged, 0 removed",
       {"latin.Lsp.html", "index.html"}},
  };
  int run = 0;
  for (const Case& c : cases) {
    c.apply();
    AgeFiles(site);
    ProcessOptions twoJobs;
    twoJobs.environment = {{"LSPCOLOR_JOBS", "2"}};
    ProcessOptions named;
    if (c.charset != nullptr) {
      twoJobs.environment.push_back({"LSPCOLOR_CHARSET", c.charset});
      named.environment = {{"LSPCOLOR_CHARSET", c.charset}};
    }
    const ProcessResult second = RunSite({library.string(), site.string()}, twoJobs);
    EXPECT_EQ(second.exitStatus, 0) << c.change << ": " << second.standardError;
    EXPECT_EQ(second.standardOutput, Joined({"lspcolor-site: ", c.says, "\n"})) << c.change;
    EXPECT_EQ(WrittenSinceAged(site), c.written) << c.change;
    const fs::path fresh = dir.path / (Joined({"fresh", std::to_string(run++)}));
    ASSERT_EQ(RunSite({library.string(), fresh.string()}, named).exitStatus, 0);
    EXPECT_EQ(Differing(FilesUnder(site), FilesUnder(fresh)), std::vector<std::string>{}) << c.change;
  }
  EXPECT_FALSE(fs::exists(site / "a new")) << "a folder the removed pages left empty goes too";
}

TEST(SiteBuild, APageDeletedOrADamagedStateIsMadeGood) {
  TempDir dir;
  const fs::path library = dir.path / "library";
  const fs::path site = dir.path / "site";
  WriteLibrary(library);
  ASSERT_EQ(RunSite({library.string(), site.string()}).exitStatus, 0);
  const auto whole = FilesUnder(site);
  fs::remove(site / "main.lsp.html");
  ProcessResult again = RunSite({library.string(), site.string()});
  EXPECT_EQ(again.standardOutput, "lspcolor-site: 1 page written, 6 unchanged, 0 removed\n");
  EXPECT_EQ(Differing(FilesUnder(site), whole), std::vector<std::string>{});
  for (const std::string_view damage : {"", "lspcolor-site-state\t1\tffff\n", "source\t1\n"}) {
    std::string state = ReadFileBytes(site / kState);
    WriteFile(site / kState, damage.empty() ? state.substr(0, state.size() / 2) : std::string(damage) + state);
    AgeFiles(site);
    again = RunSite({library.string(), site.string()});
    EXPECT_EQ(again.exitStatus, 0) << again.standardError;
    EXPECT_EQ(again.standardOutput, "lspcolor-site: 0 pages written, 7 unchanged, 0 removed\n") << damage;
    EXPECT_EQ(WrittenSinceAged(site), std::set<std::string>{}) << damage;
    EXPECT_EQ(Differing(FilesUnder(site), whole), std::vector<std::string>{}) << damage;
  }
}

// Each case a file of its own in one library: its page, or its line on
// standard error and on the index.
TEST(SiteBuild, SourcesItCannotShowAreSkippedAndListedTheRestMade) {
  TempDir dir;
  const fs::path library = dir.path / "library";
  WriteLibrary(library);
  std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  png.append(200, '\x01');
  std::string drawing("AC1015\0\0\0\0", 10);
  drawing.append(400, '\0');
  std::string sectorTail(";; Text, an old disk's sector after it.\n(defun tail () 1)\n");
  sectorTail.append(std::string("\0LECT   DWG \0\0\0\x02", 16));
  const std::string longName = std::string(248, 'n') + ".lsp";  // 252 bytes; its page's 257
  struct Case {
    std::string name;
    std::string bytes;
    const char* page;    // the page it gets, or null
    const char* reason;  // why it gets none, on standard error and the index
  };
  const Case cases[] = {
      {"binary.lsp", png, nullptr, "not text, a NUL byte at byte 8 of 216"},
      {"controls.lsp", std::string(50, '\x01') + "(defun f () 1)\n", nullptr, "not text, 50 control bytes in 65"},
      {"drawing.lsp", drawing, nullptr, "not text, a NUL byte at byte 6 of 410"},
      {"odd16.lsp", std::string("\xFF\xFE(\0f", 5), nullptr, "UTF-16 byte-order mark but has an odd number"},
      {longName, "(defun long () 1)\n", nullptr, "its page's name would be 257 bytes, longer than the output's 255"},
      {"tail.lsp", sectorTail, "tail.lsp.html", nullptr},
      {"A.LSP", "(defun upper () 1)\n", "A.LSP.html", nullptr},
      {"a.lsp", "(defun lower () (upper))\n", "a~3.lsp.html", nullptr},  // a~2 is another's
      {"a~2.LSP", "(defun taken () 1)\n", "a~2.LSP.html", nullptr},
      {"sub/Same.lsp", "(defun same1 () 1)\n", "sub/Same~2.lsp.html", nullptr},
      {"SUB/same.lsp", "(defun same2 () (same1))\n", "SUB/same.lsp.html", nullptr},
      // Names another file system refuses get names every one takes.
      {"a:b.lsp", "(defun colon () (upper))\n", "a_3Ab.lsp.html", nullptr},
      {"nul.lsp", "(defun device () 1)\n", "_nul.lsp.html", nullptr},
  };
  for (const Case& c : cases) WriteFile(library / c.name, c.bytes);
  const fs::path site = dir.path / "site";
  const ProcessResult result = RunSite({library.string(), site.string()});
  EXPECT_EQ(result.exitStatus, 1) << "a skipped source is said by the status";
  const std::string index = ReadFileBytes(site / "index.html");
  std::size_t skipped = 0;
  for (const Case& c : cases) {
    if (c.page != nullptr) {
      EXPECT_TRUE(fs::is_regular_file(site / c.page)) << c.name;
      EXPECT_EQ(result.standardError.find(Joined({"'", c.name, "'"})), std::string::npos) << c.name;
      continue;
    }
    ++skipped;
    std::error_code tooLong;
    EXPECT_FALSE(fs::exists(site / Joined({c.name, ".html"}), tooLong)) << c.name;
    const std::size_t said = result.standardError.find(Joined({"lspcolor-site: skipped '", c.name, "': "}));
    ASSERT_NE(said, std::string::npos) << c.name << "\n" << result.standardError;
    const std::string line = result.standardError.substr(said, result.standardError.find('\n', said) - said);
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_NE(index.find(c.name.substr(0, 20)), std::string::npos) << c.name;
  }
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), skipped)
      << result.standardError;
  // Pages of names that fold alike: each its own copy, title and links.
  EXPECT_EQ(ReadFileBytes(site / "a~3.lsp"), "(defun lower () (upper))\n");
  EXPECT_EQ(ReadFileBytes(site / "A.LSP"), "(defun upper () 1)\n");
  const std::string lower = ReadFileBytes(site / "a~3.lsp.html");
  EXPECT_NE(lower.find("<title>a.lsp</title>"), std::string::npos);
  EXPECT_NE(lower.find("<a href=\"A.LSP.html#L1\">upper</a>"), std::string::npos);
  EXPECT_NE(lower.find("href=\"a~3.lsp\" download"), std::string::npos);
  EXPECT_NE(ReadFileBytes(site / "SUB/same.lsp.html").find("href=\"../sub/Same~2.lsp.html#L1\">same1</a>"),
            std::string::npos);
  EXPECT_EQ(ReadFileBytes(site / "a_3Ab.lsp"), "(defun colon () (upper))\n");
  EXPECT_NE(index.find("href=\"a_3Ab.lsp.html\""), std::string::npos);
  EXPECT_NE(ReadFileBytes(site / "a_3Ab.lsp.html").find("<title>a:b.lsp</title>"), std::string::npos);
  // No two files of the site fold alike.
  std::set<std::string> folded;
  for (const auto& [name, bytes] : FilesUnder(site)) {
    std::string key = name;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(folded.insert(key).second) << name;
  }
  // The same site again, on one job: the same bytes, the same lines.
  const ProcessResult oneJob = RunSite({"-j1", library.string(), (dir.path / "again").string()});
  EXPECT_EQ(oneJob.standardError, result.standardError);
  EXPECT_EQ(Differing(FilesUnder(dir.path / "again"), FilesUnder(site)), std::vector<std::string>{});
}

// Run by root, the program is turned into nobody first, whom a file's
// permissions bind.
TEST(SiteBuild, AnUnreadableSourceIsNamedSkippedAndListed) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
  const fs::path library = dir.path / "library";
  WriteLibrary(library);
  WriteFile(library / "secret.lsp", "(defun secret () 1)\n");
  ASSERT_EQ(::chmod((library / "secret.lsp").c_str(), 0), 0);
  const fs::path program = dir.path / "lspcolor-site-as-nobody";
  fs::copy_file(LSPCOLOR_SITE_PROGRAM, program);
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  fs::create_directory(dir.path / "site");
  ASSERT_EQ(::chmod((dir.path / "site").c_str(), 0777), 0);
  ProcessOptions options;
  options.withoutRootPowers = true;
  options.workingDirectory = dir.path.string();
  const ProcessResult result = RunProcess(program.string(), {"library", "site"}, options);
  if (result.exitStatus >= 125 && result.exitStatus <= 127) {
    GTEST_SKIP() << "nobody can't enter " << dir.path << " or run the program there";
  }
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError, "lspcolor-site: skipped 'secret.lsp': can't open it\n");
  EXPECT_NE(ReadFileBytes(dir.path / "site" / "index.html").find("secret.lsp: skipped, can't open it"),
            std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(dir.path / "site" / "main.lsp.html"));
  EXPECT_FALSE(fs::exists(dir.path / "site" / "secret.lsp.html"));
}

// The batch form of docs/site-at-scale.md, run as written with xargs -P:
// the site from its maps is the one-command site, byte for byte.
TEST(SiteBuild, TheDocumentedBatchRunGivesTheOneCommandSite) {
  const std::string doc = ReadFileBytes(LSPCOLOR_SITE_AT_SCALE_DOC);
  const std::size_t start = doc.find("    cd LIBRARY\n");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = doc.find("\n\n", start);
  std::string script;
  for (std::size_t at = doc.find('\n', start) + 1; at < end;) {
    const std::size_t feed = doc.find('\n', at);
    script.append(doc, at + 4, feed - at - 4).push_back('\n');
    at = feed + 1;
  }
  ASSERT_NE(script.find("xargs -0 -P"), std::string::npos);
  TempDir dir;
  const fs::path library = dir.path / "library";
  WriteLibrary(library);
  for (int file = 0; file < 40; ++file) {
    WriteFile(library / Joined({"group", std::to_string(file % 4)}) / Joined({"f", std::to_string(file), ".lsp"}),
              Joined({"(defun f", std::to_string(file), " () (f", std::to_string((file + 1) % 40), ") (box 1))\n"}));
  }
  ASSERT_EQ(RunSite({library.string(), (dir.path / "whole").string()}).exitStatus, 0);
  ProcessOptions options;
  options.workingDirectory = library.string();
  options.environment = {{"MAPS", (dir.path / "maps").string()},
                         {"SITE", (dir.path / "batch").string()},
                         {"PATH", Joined({fs::path(LSPCOLOR_SITE_PROGRAM).parent_path().string(), ":/usr/bin:/bin"})}};
  const ProcessResult result = RunProcess("/bin/sh", {"-e", "-c", script}, options);
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(Differing(FilesUnder(dir.path / "batch"), FilesUnder(dir.path / "whole")), std::vector<std::string>{});
  EXPECT_EQ(FilesUnder(dir.path / "maps").size(), 46u);

  // A map lost, and one whose source changed since: that source skipped.
  fs::remove(dir.path / "maps" / "group1" / "f5.lsp.map");
  WriteFile(library / "group2" / "f6.lsp", "(defun f6 () (f7) (box 1) (frame))\n");
  const ProcessResult reduce =
      RunSite({"--maps", (dir.path / "maps").string(), library.string(), (dir.path / "partial").string()});
  EXPECT_EQ(reduce.exitStatus, 1);
  EXPECT_NE(reduce.standardError.find("skipped 'group1/f5.lsp': no map in the maps folder"), std::string::npos)
      << reduce.standardError;
  EXPECT_NE(reduce.standardError.find("'group2/f6.lsp'"), std::string::npos) << reduce.standardError;
  EXPECT_FALSE(fs::exists(dir.path / "partial" / "group1" / "f5.lsp.html"));
  EXPECT_FALSE(fs::exists(dir.path / "partial" / "group2" / "f6.lsp.html"));
}

}  // namespace
}  // namespace lspcolor::site
