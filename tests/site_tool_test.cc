// lspcolor-site run as a real process on real folders: its statuses, its
// refusals, the same bytes from the same sources, and every link of a
// site (the corpus's too) pointing to a file and an id that exist.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

ProcessResult RunSite(const std::vector<std::string>& arguments, ProcessOptions options = {}) {
  return RunProcess(LSPCOLOR_SITE_PROGRAM, arguments, options);
}

bool IsOneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// A library with folders, a call across them, a load, a UTF-16 file and
// an 8-bit one.
void WriteLibrary(const fs::path& root) {
  WriteFile(root / "main.lsp", ";; Go.\n(defun c:Go () (Box 1) (load \"lib/box\") (gone))\n");
  WriteFile(root / "lib" / "BOX.LSP", ";; A box.\n(defun box (n) (c:go))\n");
  WriteFile(root / "my lib" / "caf\xC3\xA9 #1.lsp", "(defun caf\xC3\xA9 () (box 2))\n");
  WriteFile(root / "latin.Lsp", ";; Stra\xDF" "e\n(defun stra\xDF" "e () 1)\n");
  WriteFile(root / "wide.lsp", std::string("\xFF\xFE(\0f\0)\0", 8));
  WriteFile(root / "notes.txt", "(defun not-a-source () 1)\n");
}

std::size_t Count(std::string_view text, std::string_view piece) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(piece, at)) != std::string_view::npos; at += piece.size()) ++count;
  return count;
}

std::map<std::string, std::string> FilesUnder(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().lexically_relative(root).generic_string()] = ReadFileBytes(entry.path());
  }
  return files;
}

std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 2 < text.size()) {
      decoded.push_back(static_cast<char>(std::stoi(std::string(text.substr(at + 1, 2)), nullptr, 16)));
      at += 2;
    } else {
      decoded.push_back(text[at]);
    }
  }
  return decoded;
}

std::string EntitiesDecoded(std::string_view text) {
  std::string decoded(text);
  for (const auto& [entity, byte] : std::vector<std::pair<std::string, std::string>>{
           {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (std::size_t at = 0; (at = decoded.find(entity, at)) != std::string::npos; at += byte.size()) {
      decoded.replace(at, entity.size(), byte);
    }
  }
  return decoded;
}

// The values of every `attribute="..."` in `page`.
std::vector<std::string> AttributeValues(const std::string& page, std::string_view attribute) {
  std::vector<std::string> values;
  std::string opening(1, ' ');
  opening.append(attribute).append("=\"");
  for (std::size_t at = 0; (at = page.find(opening, at)) != std::string::npos;) {
    at += opening.size();
    const std::size_t end = page.find('"', at);
    values.push_back(EntitiesDecoded(page.substr(at, end - at)));
    at = end;
  }
  return values;
}

// Every href of every page under `root`, each as "page: href" that leads
// nowhere: to no file, or to an id its page lacks. Counts the links.
std::vector<std::string> BrokenLinks(const fs::path& root, std::size_t& links) {
  std::map<fs::path, std::set<std::string>> ids;
  auto idsOf = [&](const fs::path& page) -> const std::set<std::string>& {
    auto known = ids.find(page);
    if (known != ids.end()) return known->second;
    const std::vector<std::string> values = AttributeValues(ReadFileBytes(page), "id");
    return ids[page] = std::set<std::string>(values.begin(), values.end());
  };
  std::vector<std::string> broken;
  links = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".html") continue;
    for (const std::string& href : AttributeValues(ReadFileBytes(entry.path()), "href")) {
      ++links;
      const std::size_t hash = href.find('#');
      const std::string file = PercentDecoded(href.substr(0, hash));
      const bool relative = href.find(':') == std::string::npos && !href.starts_with("/");
      const fs::path target = file.empty() ? entry.path() : (entry.path().parent_path() / file).lexically_normal();
      std::string shown = entry.path().lexically_relative(root).string();
      shown.append(": ").append(href);
      const bool inSite = !target.lexically_relative(root).string().starts_with("..");
      if (!relative || !inSite || !fs::is_regular_file(target)) {
        broken.push_back(shown);
      } else if (hash != std::string::npos && !idsOf(target).contains(href.substr(hash + 1))) {
        broken.push_back(shown);
      }
    }
  }
  return broken;
}

TEST(SiteTool, WritesAWholeSiteAndSaysWhatItSkipped) {
  TempDir dir;
  const fs::path source = dir.path / "library";
  const fs::path output = dir.path / "site";
  WriteLibrary(source);
  ASSERT_EQ(symlink("nowhere.lsp", (source / "broken.lsp").c_str()), 0);

  const ProcessResult result = RunSite({source.string(), output.string()});
  EXPECT_EQ(result.exitStatus, 1) << "a skipped file is said by the status";
  EXPECT_TRUE(IsOneLine(result.standardError)) << result.standardError;
  EXPECT_NE(result.standardError.find("'broken.lsp'"), std::string::npos) << result.standardError;

  const std::map<std::string, std::string> files = FilesUnder(output);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  const std::vector<std::string> expected = {
      ".lspcolor-site-state", "index.html", "latin.Lsp", "latin.Lsp.html", "lib/BOX.LSP", "lib/BOX.LSP.html", "lspcolor.css",
      "main.lsp", "main.lsp.html", "my lib/caf\xC3\xA9 #1.lsp", "my lib/caf\xC3\xA9 #1.lsp.html",
      "wide.lsp", "wide.lsp.html"};
  EXPECT_EQ(names, expected);
  // The sources are copied as they are, for download.
  EXPECT_EQ(files.at("wide.lsp"), ReadFileBytes(source / "wide.lsp"));
  EXPECT_EQ(files.at("latin.Lsp"), ReadFileBytes(source / "latin.Lsp"));
  EXPECT_NE(files.at("index.html").find("broken.lsp: skipped, no such file"), std::string::npos);
  EXPECT_NE(files.at("wide.lsp.html").find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(files.at("main.lsp.html").find("<a href=\"lib/BOX.LSP.html#L2\">Box</a>"), std::string::npos);
  EXPECT_NE(files.at("my lib/caf\xC3\xA9 #1.lsp.html").find("<a href=\"../lib/BOX.LSP.html#L2\">box</a>"),
            std::string::npos);

  std::size_t links = 0;
  EXPECT_EQ(BrokenLinks(output, links), std::vector<std::string>{});
  EXPECT_GT(links, 20u);
}

TEST(SiteTool, TheSameSourcesGiveTheSameBytes) {
  TempDir dir;
  WriteLibrary(dir.path / "library");
  const ProcessResult first = RunSite({(dir.path / "library").string(), (dir.path / "one").string()});
  ProcessOptions inDir;
  inDir.workingDirectory = dir.path.string();
  const ProcessResult second = RunSite({"library", "two"}, inDir);
  EXPECT_EQ(first.exitStatus, 0) << first.standardError;
  EXPECT_EQ(second.exitStatus, 0) << second.standardError;
  const auto one = FilesUnder(dir.path / "one");
  EXPECT_EQ(one.size(), 13u) << "the pages, the copies, the stylesheet and the state";
  EXPECT_EQ(one, FilesUnder(dir.path / "two"));
}

TEST(SiteTool, RefusalsAreOneLineStatusOneAndWriteNothing) {
  TempDir dir;
  WriteLibrary(dir.path / "library");
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
    const char* untouched;  // a folder the run must not make
  };
  const Case cases[] = {
      {{"library", "library/site"}, "must not be inside the source folder", "library/site"},
      {{"library", "library"}, "must not be inside the source folder", "library/index.html"},
      {{"library", "library/./a/../b"}, "must not be inside the source folder", "library/b"},
      {{"absent", "site"}, "no such folder 'absent'", "site"},
      {{"library/main.lsp", "site"}, "not a folder 'library/main.lsp'", "site"},
      {{"library"}, "Usage: lspcolor-site [--jobs N] [--maps MAPS] SOURCE OUTPUT", "site"},
  };
  ProcessOptions inDir;
  inDir.workingDirectory = dir.path.string();
  for (const Case& c : cases) {
    const ProcessResult result = RunSite(c.arguments, inDir);
    EXPECT_EQ(result.exitStatus, 1) << c.says;
    EXPECT_TRUE(IsOneLine(result.standardError)) << result.standardError;
    EXPECT_NE(result.standardError.find(c.says), std::string::npos) << result.standardError;
    EXPECT_FALSE(fs::exists(dir.path / c.untouched)) << c.untouched;
  }
}

TEST(SiteTool, AWriteThatFailsIsSaidAndTheStatusIsOne) {
  TempDir dir;
  WriteLibrary(dir.path / "library");
  ProcessOptions small;
  small.fileSizeLimit = 100;  // the stylesheet and the pages are longer
  const ProcessResult result = RunSite({(dir.path / "library").string(), (dir.path / "site").string()}, small);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.standardError.find("can't write"), std::string::npos) << result.standardError;
}

// Sets a file's modification time, in seconds since 1970 (UTC).
void SetModified(const fs::path& path, std::time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(SiteTool, DialogFilesGetPagesThatTheCallsLinkTo) {
  TempDir dir;
  const fs::path source = dir.path / "library";
  WriteFile(source / "dialogs" / "Num.DCL",
            "numinc : dialog {\n  : edit_box { key = \"n\"; }\n  ok_cancel;\n}\n");
  WriteFile(source / "num.lsp",
            "(defun c:Num (/ id)\n  (setq id (load_dialog \"dialogs/num\"))\n  (new_dialog \"numinc\" id)\n"
            "  (set_tile \"n\" \"1\")\n  (action_tile \"n\" \"(done_dialog)\")\n  (start_dialog))\n");
  const ProcessResult result = RunSite({source.string(), (dir.path / "site").string()});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  const std::map<std::string, std::string> files = FilesUnder(dir.path / "site");
  ASSERT_TRUE(files.contains("dialogs/Num.DCL.html"));
  EXPECT_EQ(files.at("dialogs/Num.DCL"), ReadFileBytes(source / "dialogs" / "Num.DCL"));
  const std::string& page = files.at("dialogs/Num.DCL.html");
  EXPECT_NE(page.find("<span id=\"dialog-numinc\"><span class=\"lsp-definition\">numinc</span></span>"),
            std::string::npos);
  const std::string& lisp = files.at("num.lsp.html");
  for (const char* href : {"dialogs/Num.DCL.html\"", "dialogs/Num.DCL.html#dialog-numinc\"",
                           "dialogs/Num.DCL.html#key-numinc-n\""}) {
    EXPECT_NE(lisp.find(std::string("<a href=\"") + href), std::string::npos) << href;
  }
  EXPECT_EQ(Count(lisp, "#key-numinc-n\""), 2u);
  std::size_t links = 0;
  EXPECT_EQ(BrokenLinks(dir.path / "site", links), std::vector<std::string>{});
  EXPECT_GT(links, 10u);
}

TEST(SiteTool, EachPageIsDatedByItsFilesModificationTime) {
  TempDir dir;
  const fs::path source = dir.path / "library";
  WriteLibrary(source);
  SetModified(source / "main.lsp", 951868799);       // 2000-02-29 23:59:59 UTC
  SetModified(source / "lib" / "BOX.LSP", 951868800);  // a second later, the next day
  ProcessOptions elsewhere;
  elsewhere.environment = {{"TZ", "Pacific/Kiritimati"}};  // UTC+14: the local day is another
  const ProcessResult result = RunSite({source.string(), (dir.path / "site").string()}, elsewhere);
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  const std::map<std::string, std::string> files = FilesUnder(dir.path / "site");
  EXPECT_NE(files.at("main.lsp.html").find(", modified <time datetime=\"2000-02-29\">2000-02-29</time></p>"),
            std::string::npos);
  EXPECT_NE(files.at("lib/BOX.LSP.html").find(", modified <time datetime=\"2000-03-01\">2000-03-01</time></p>"),
            std::string::npos);
  EXPECT_NE(files.at("index.html").find("<a href=\"main.lsp.html\">main.lsp</a> <small>"), std::string::npos);
  EXPECT_NE(files.at("index.html").find("<time datetime=\"2000-02-29\">"), std::string::npos);
}

TEST(SiteTool, LspcolorCharsetNamesTheSetOfThe8BitSources) {
  TempDir dir;
  WriteLibrary(dir.path / "library");
  ProcessOptions western;
  western.environment = {{"LSPCOLOR_CHARSET", "windows-1252"}};
  const ProcessResult result = RunSite({(dir.path / "library").string(), (dir.path / "site").string()}, western);
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  const std::map<std::string, std::string> files = FilesUnder(dir.path / "site");
  EXPECT_NE(files.at("index.html").find("<code>stra&#xDF;e</code>"), std::string::npos);
  EXPECT_EQ(files.at("index.html").find("&#xFFFD;"), std::string::npos);
  EXPECT_NE(files.at("latin.Lsp.html").find("<meta charset=\"windows-1252\">"), std::string::npos);
  EXPECT_NE(files.at("main.lsp.html").find("<meta charset=\"utf-8\">"), std::string::npos);

  // auto, and nothing at all, leave the 8-bit page undeclared.
  for (const char* value : {"auto", ""}) {
    ProcessOptions options;
    options.environment = {{"LSPCOLOR_CHARSET", value}};
    const fs::path output = dir.path / (std::string("site-") + value);
    EXPECT_EQ(RunSite({(dir.path / "library").string(), output.string()}, options).exitStatus, 0) << value;
    EXPECT_EQ(ReadFileBytes(output / "latin.Lsp.html").find("<meta charset"), std::string::npos) << value;
    EXPECT_NE(ReadFileBytes(output / "index.html").find("<code>stra&#xFFFD;e</code>"), std::string::npos) << value;
  }

  ProcessOptions bad;
  bad.environment = {{"LSPCOLOR_CHARSET", "latin 1"}};
  const ProcessResult refused = RunSite({(dir.path / "library").string(), (dir.path / "refused").string()}, bad);
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_TRUE(IsOneLine(refused.standardError)) << refused.standardError;
  EXPECT_NE(refused.standardError.find("lspcolor-site: LSPCOLOR_CHARSET is 'latin 1', which is "), std::string::npos)
      << refused.standardError;
  EXPECT_FALSE(fs::exists(dir.path / "refused"));
}

TEST(SiteTool, EveryLinkOfTheCorpusSiteLeadsToAFileAndAnId) {
  const fs::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  TempDir dir;
  const ProcessResult result = RunSite({corpus.string(), (dir.path / "site").string()});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  std::size_t pages = 0;
  std::size_t sources = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path / "site")) {
    pages += entry.path().extension() == ".html";
  }
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    sources += entry.is_regular_file() && (extension == ".lsp" || extension == ".dcl");
  }
  EXPECT_EQ(pages, sources + 1) << "a page per source and the index";
  std::size_t links = 0;
  const std::vector<std::string> broken = BrokenLinks(dir.path / "site", links);
  EXPECT_EQ(broken.size(), 0u) << (broken.empty() ? "" : broken.front());
  EXPECT_GT(links, sources * 3);
}

}  // namespace
}  // namespace lspcolor::site
