// MakeSite's site paths (no two fold alike, whatever the letter case) and
// PageInputs (what a page takes from the rest of the site): functions as
// functions, on small sites made in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "site/site_map.h"
#include "site/site_pages.h"

namespace lspcolor::site {
namespace {

struct Text {
  std::string path;
  std::string text;
};

Site SiteOf(const std::vector<Text>& texts) {
  std::vector<SiteSource> sources;
  for (const Text& one : texts) {
    SiteSource source;
    source.path = one.path;
    source.size = one.text.size();
    source.readable = true;
    source.text = one.text;
    source.map = MapText(FileText(source.text));
    sources.push_back(std::move(source));
  }
  return MakeSite(std::move(sources));
}

TEST(SitePaths, NoTwoFoldAlikeAndTheFirstKeepsItsName) {
  struct Case {
    std::vector<std::string> paths;      // in any order
    std::vector<std::string> sitePaths;  // in path order
  };
  const Case cases[] = {
      {{"b.lsp", "a.lsp"}, {"a.lsp", "b.lsp"}},
      {{"a.lsp", "A.LSP"}, {"A.LSP", "a~2.lsp"}},
      {{"a.lsp", "A.LSP", "a~2.lsp"}, {"A.LSP", "a~3.lsp", "a~2.lsp"}},
      {{"a.lsp", "A.lsp", "a.LSP"}, {"A.lsp", "a~2.LSP", "a~3.lsp"}},
      {{"Lib/x.lsp", "lib/x.lsp", "lib/y.lsp"}, {"Lib/x.lsp", "lib/x~2.lsp", "lib/y.lsp"}},
      {{"d.v/.lsp", "D.V/.LSP"}, {"D.V/.LSP", "d.v/~2.lsp"}},
      // Names another file system refuses: each byte it refuses as "_"
      // and its hex digits, a device's name or a bad ending with a "_" more.
      {{"a:b.lsp", "why?.lsp", "q\"<|>*\\.lsp"}, {"a_3Ab.lsp", "q_22_3C_7C_3E_2A_5C.lsp", "why_3F.lsp"}},
      {{"con.lsp", "Lpt1.x.lsp", "com0.lsp", "console.lsp"}, {"_Lpt1.x.lsp", "com0.lsp", "_con.lsp", "console.lsp"}},
      {{"dir./a.lsp", "dir /b.lsp"}, {"dir _/b.lsp", "dir._/a.lsp"}},
      {{"tab\there.lsp", "Stra\xDF" "e.lsp", "Stra\xC3\x9F" "e.lsp"},
       {"Stra\xC3\x9F" "e.lsp", "Stra_DFe.lsp", "tab_09here.lsp"}},
      // A portable name that another file has already: the later one, in
      // path order, takes "~2".
      {{"a?.lsp", "a_3F.lsp"}, {"a_3F.lsp", "a_3F~2.lsp"}},
  };
  for (const Case& c : cases) {
    std::vector<Text> texts;
    for (const std::string& path : c.paths) texts.push_back({path, "(defun f () 1)\n"});
    const Site site = SiteOf(texts);
    std::vector<std::string> sitePaths;
    for (const SiteSource& source : site.sources) sitePaths.push_back(source.sitePath);
    EXPECT_EQ(sitePaths, c.sitePaths) << c.paths.front();
  }
}

TEST(SitePaths, PageInputsChangeWithTheLinksOfAPageAndOnlyThen) {
  const std::vector<Text> library = {{"lib/box.lsp", "(defun box () 1)\n"},
                                     {"main.lsp", "(defun go () (box) (load \"lib/box\"))\n"},
                                     {"other.lsp", "(defun other () 2)\n"}};
  const Site before = SiteOf(library);
  struct Case {
    const char* change;
    std::vector<Text> texts;
    bool mainChanges;  // main.lsp is the second in path order
  };
  const Case cases[] = {
      {"an unrelated source changed", {library[0], library[1], {"other.lsp", "(defun other () 3)\n"}}, false},
      {"main's own text changed, its links not",
       {library[0], {"main.lsp", "(defun go () (box) (load \"lib/box\"))\n;;\n"}, library[2]},
       false},
      {"the called definition moved", {{"lib/box.lsp", "\n(defun box () 1)\n"}, library[1], library[2]}, true},
      {"the loaded file vanished", {{"lib/bin.lsp", "(defun box () 1)\n"}, library[1], library[2]}, true},
      {"the called definition defined earlier in path order",
       {{"a.lsp", "(defun box () 0)\n"}, library[0], library[1], library[2]},
       true},
  };
  for (const Case& c : cases) {
    const Site after = SiteOf(c.texts);
    std::size_t main = 0;
    while (after.sources[main].path != "main.lsp") ++main;
    EXPECT_EQ(PageInputs(after, main) != PageInputs(before, 1), c.mainChanges) << c.change;
    // Equal inputs and text give the page the same bytes.
    if (!c.mainChanges && after.sources[main].text == before.sources[1].text) {
      EXPECT_EQ(SourcePage(after, main), SourcePage(before, 1)) << c.change;
    }
  }
}

}  // namespace
}  // namespace lspcolor::site
