// The reduce step of a site: which tokens of a page link where, the
// relative links between the site's files, and what the index lists.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "site/site_map.h"
#include "site/site_pages.h"

namespace lspcolor::site {
namespace {

SiteSource Source(std::string path, std::string text) {
  SiteSource source;
  source.path = std::move(path);
  source.readable = true;
  source.size = text.size();
  source.text = std::move(text);
  source.map = MapText(source.text);
  return source;
}

// The page of `path` in a site of `sources`.
std::string PageIn(const Site& site, std::string_view path) {
  for (std::size_t index = 0; index < site.sources.size(); ++index) {
    if (site.sources[index].path == path) return SourcePage(site, index);
  }
  ADD_FAILURE() << "no source " << path;
  return {};
}

// A small library: two folders, a name defined twice, commands, loads.
Site Library() {
  return MakeSite({
      Source("main.lsp",
             ";; The command.\n"
             "(defun c:Go (/ x)\n"
             "  (DRAW-box x) ; (draw-box 1) in a comment\n"
             "  (princ \"(draw-box 2) in a string\")\n"
             "  (mapcar 'Helper (list x))\n"
             "  (mapcar (function helper) (list x))\n"
             "  (twice)\n"
             "  (Inner)\n"
             "  (missing-one x)\n"
             "  (load \"lib/Shapes\")\n"
             "  (load \"shapes.LSP\")\n"
             "  (load \"nowhere\")\n"
             "  (load name)\n"
             "  (c:other))\n"),
      Source("lib/shapes.lsp",
             "(defun draw-box (p) (helper p))\n"
             "(defun helper (p)\n"
             "  (defun inner () p)\n"
             "  (inner))\n"
             "(defun twice () 1)\n"
             "(defun c:Other () (c:go))\n"),
      Source("b/twice.lsp", "(defun TWICE () 2)\n"),
  });
}

TEST(SitePages, LinkRules) {
  const Site site = Library();
  struct Case {
    const char* rule;
    const char* page;
    const char* markup;
    bool present;
  };
  const Case cases[] = {
      {"a call links to its definition in another file, in any letter case", "main.lsp",
       "<a href=\"lib/shapes.lsp.html#L1\">DRAW-box</a>", true},
      {"a call in a comment is no link", "main.lsp", "(draw-box 1) in a comment</span>", true},
      {"a call in a string is no link", "main.lsp", "&quot;(draw-box 2) in a string&quot;</span>", true},
      {"a quoted name passed as a function links", "main.lsp", "<a href=\"lib/shapes.lsp.html#L2\">Helper</a>",
       true},
      {"(function f) links", "main.lsp", "<a href=\"lib/shapes.lsp.html#L2\">helper</a>", true},
      {"a name defined in two files links to the first in path order", "main.lsp",
       "<a href=\"b/twice.lsp.html#L1\">twice</a>", true},
      {"a local function links to its defun inside the other", "main.lsp",
       "<a href=\"lib/shapes.lsp.html#L3\">Inner</a>", true},
      {"a name defined nowhere is no link", "main.lsp", ">missing-one</a>", false},
      {"a command called as a function links", "main.lsp", "<a href=\"lib/shapes.lsp.html#L6\">c:other</a>", true},
      {"a command called back from a folder below links up", "lib/shapes.lsp",
       "<a href=\"../main.lsp.html#L2\">c:go</a>", true},
      {"a call within the same file links to the line alone", "lib/shapes.lsp",
       "<a href=\"#L2\">helper</a>", true},
      {"a load's path links to the file's page", "main.lsp",
       "<span class=\"lsp-string\"><a href=\"lib/shapes.lsp.html\">&quot;lib/Shapes&quot;</a></span>", true},
      {"a load with the ending in another case links", "main.lsp",
       "<a href=\"lib/shapes.lsp.html\">&quot;shapes.LSP&quot;</a>", true},
      {"a load of a file the folder lacks is no link", "main.lsp", "&quot;nowhere&quot;</a>", false},
      {"built-ins are no links", "main.lsp", ">mapcar</a>", false},
      {"a definition's own name is no link", "lib/shapes.lsp", ">draw-box</a>", false},
  };
  for (const Case& c : cases) {
    const std::string page = PageIn(site, c.page);
    EXPECT_EQ(page.find(c.markup) != std::string::npos, c.present) << c.rule << "\n" << c.markup;
  }
  // `(load name)` names no file: the page links nothing on that line.
  const std::string main = PageIn(site, "main.lsp");
  const std::size_t line = main.find("id=\"L13\"");
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(main.substr(line, main.find('\n', line) - line).find("<a href=\"lib"), std::string::npos);
}

TEST(SitePages, AnchorsStandOnTheUsesInTextOrder) {
  const Site site = Library();
  const std::vector<TokenAnchor> anchors = AnchorsOf(site, 2);  // main.lsp, after b/ and lib/
  ASSERT_EQ(site.sources[2].path, "main.lsp");
  ASSERT_FALSE(anchors.empty());
  EXPECT_EQ(anchors.front(), (TokenAnchor{3, 4, "lib/shapes.lsp.html#L1", ""}));
  for (std::size_t i = 1; i < anchors.size(); ++i) {
    EXPECT_TRUE(anchors[i - 1].line < anchors[i].line ||
                (anchors[i - 1].line == anchors[i].line && anchors[i - 1].column < anchors[i].column));
  }
}

TEST(SitePages, RelativeHrefs) {
  struct Case {
    const char* from;
    const char* to;
    const char* href;
  };
  const Case cases[] = {
      {"index.html", "a.lsp.html", "a.lsp.html"},
      {"index.html", "x/y/a.lsp.html", "x/y/a.lsp.html"},
      {"x/y/a.lsp.html", "index.html", "../../index.html"},
      {"x/y/a.lsp.html", "x/z/b.lsp.html", "../z/b.lsp.html"},
      {"x/y/a.lsp.html", "x/y/b.lsp.html", "b.lsp.html"},
      {"xy/a.lsp.html", "x/b.lsp.html", "../x/b.lsp.html"},  // a folder's name, not its prefix
      {"index.html", "my lib/a#1?.lsp.html", "my%20lib/a%231%3F.lsp.html"},
      {"index.html", "caf\xC3\xA9.lsp.html", "caf%C3%A9.lsp.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(RelativeHref(c.from, c.to), c.href) << c.from << " -> " << c.to;
}

TEST(SitePages, LoadedSourcePrefersTheSameFolder) {
  const Site site = MakeSite({Source("a/util.lsp", ""), Source("b/util.lsp", ""), Source("b/main.lsp", "")});
  EXPECT_EQ(site.sources[LoadedSource(site, 2, "util")].path, "b/util.lsp");
  EXPECT_EQ(site.sources[LoadedSource(site, 0, "C:\\lisp\\UTIL.lsp")].path, "a/util.lsp");
  EXPECT_EQ(LoadedSource(site, 0, "util.fas"), site.sources.size());
}

TEST(SitePages, IndexListsDefinitionsCommandsFirstAndWhatIsDefinedNowhere) {
  const Site site = Library();
  const std::string index = IndexPage(site);
  // In lib/shapes.lsp the command comes before the functions of the text.
  const std::size_t command = index.find("<code>c:Other</code>");
  const std::size_t function = index.find("<code>draw-box</code>");
  ASSERT_NE(command, std::string::npos);
  ASSERT_NE(function, std::string::npos);
  EXPECT_LT(command, function);
  EXPECT_NE(index.find("<a href=\"main.lsp.html#L2\"><code>c:Go</code></a> <small>(command)</small> "
                       "<span class=\"lsp-description\">The command.</span>"),
            std::string::npos);
  // Both definitions of twice, the first first.
  EXPECT_NE(index.find("<li><code>twice</code>: <a href=\"b/twice.lsp.html#L1\">b/twice.lsp:1</a> "
                       "<a href=\"lib/shapes.lsp.html#L5\">lib/shapes.lsp:5</a></li>"),
            std::string::npos);
  // Defined nowhere: per file and site-wide; built-ins and own names never.
  EXPECT_EQ(UndefinedCalls(site, 2), std::vector<std::string>{"missing-one"});
  EXPECT_NE(index.find("<li><code>missing-one</code>: <a href=\"main.lsp.html#L9\">main.lsp:9</a></li>"),
            std::string::npos);
  EXPECT_NE(index.find("Not defined in this folder: <a href=\"main.lsp.html#L9\"><code>missing-one</code></a></p>"),
            std::string::npos);
  EXPECT_NE(PageIn(site, "main.lsp").find("Not defined in this folder: <a href=\"#L9\"><code>missing-one</code></a>"),
            std::string::npos);
  EXPECT_EQ(index.find("<code>princ</code>"), std::string::npos);
  // Every folder has its heading, which the pages' paths link to.
  EXPECT_NE(index.find("id=\"d1\""), std::string::npos);
  EXPECT_NE(PageIn(site, "lib/shapes.lsp").find("<a href=\"../index.html#d2\">lib</a>"), std::string::npos);
}

TEST(SitePages, NamesAndTextsAreEscapedInEveryPage) {
  SiteSource unreadable;
  unreadable.path = "a&b.lsp";
  unreadable.problem = "no such file";
  const Site site = MakeSite({
      Source("x<y.lsp", ";; Makes <b> & \"c\".\n(defun <tag> () 1)\n(<tag>)\n"),
      Source("caf\xC3\xA9.lsp", ";; Caf\xC3\xA9.\n(defun caf\xC3\xA9 () 1)\n"),
      Source("latin.lsp", ";; Stra\xDF" "e.\n(defun stra\xDF" "e () 1)\n"),
      std::move(unreadable),
  });
  const std::string index = IndexPage(site);
  EXPECT_NE(index.find("<code>&lt;tag&gt;</code>"), std::string::npos);
  EXPECT_NE(index.find("Makes &lt;b&gt; &amp; &quot;c&quot;."), std::string::npos);
  EXPECT_NE(index.find("<a href=\"x%3Cy.lsp.html\">x&lt;y.lsp</a>"), std::string::npos);
  EXPECT_NE(index.find("a&amp;b.lsp: skipped, no such file"), std::string::npos);
  // The index is UTF-8: a UTF-8 name as references, an 8-bit byte (in a set
  // the file does not name) as the replacement character, never raw.
  EXPECT_NE(index.find("<code>caf&#xE9;</code>"), std::string::npos);
  EXPECT_NE(index.find("<code>stra&#xFFFD;e</code>"), std::string::npos);
  EXPECT_EQ(index.find('\xDF'), std::string::npos);
  EXPECT_NE(index.find("<meta charset=\"utf-8\">"), std::string::npos);
  // Each page declares its set as `auto` does: UTF-8 text says so, an
  // 8-bit text declares nothing and keeps its bytes in the code.
  EXPECT_NE(PageIn(site, "caf\xC3\xA9.lsp").find("<meta charset=\"utf-8\">"), std::string::npos);
  const std::string latin = PageIn(site, "latin.lsp");
  EXPECT_EQ(latin.find("<meta charset"), std::string::npos);
  EXPECT_NE(latin.find("stra\xDF" "e"), std::string::npos);
  EXPECT_NE(PageIn(site, "x<y.lsp").find("<a href=\"#L2\">&lt;tag&gt;</a>"), std::string::npos);
}

TEST(SitePages, PagesLinkTheSharedStylesheetAndTheWholeBodyTakesThePalette) {
  const Site site = Library();
  const std::string page = PageIn(site, "lib/shapes.lsp");
  EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"../lspcolor.css\">"), std::string::npos);
  EXPECT_EQ(page.find("<style>"), std::string::npos);
  EXPECT_NE(page.find("<body class=\"lspcolor lsp-site\">"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"shapes.lsp\" download>shapes.lsp</a>"), std::string::npos);
  // The line ids are the class markup's own.
  EXPECT_NE(page.find("<span class=\"lsp-line\" id=\"L4\"><a href=\"#L4\" data-line=\"4\""), std::string::npos);
  const std::string sheet = SiteStylesheet();
  EXPECT_NE(sheet.find("@media (prefers-color-scheme: dark)"), std::string::npos);
  EXPECT_NE(sheet.find("body.lsp-site {\n  background-color: var(--lsp-background, var(--lsp-palette-background));"),
            std::string::npos);
}

}  // namespace
}  // namespace lspcolor::site
