// The reduce step of a site: which tokens of a page link where, the
// relative links between the site's files, and what the index lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "site/site_map.h"
#include "site/site_pages.h"

namespace lspcolor::site {
namespace {

// Builds small sites in memory from literal texts and looks for exact pieces of markup in the
// pages made from them. Source does the map step for one text, MakeSite joins the mapped sources
// into a site, and SourcePage and IndexPage turn that site into HTML. The site keeps its sources
// in path order, not in the order given, so the indexes in the tests count in that order. Line
// numbers in the expected links are those of the literal texts: a line added to a text moves the
// links after it.
SiteSource Source(std::string path, std::string text) {
  SiteSource source;
  Reading reading = Reading::autolisp;
  // Picks the reading from the name's ending, with AutoLISP as the starting value. It must run
  // before `path` is moved from on the next line.
  IsSourceName(path, reading);
  source.path = std::move(path);
  source.readable = true;
  // Taken before the text is moved, as a moved-from string has no certain size.
  source.size = text.size();
  source.text = std::move(text);
  // Maps source.text, not `text`, which has been moved from by now.
  source.map = MapText(source.text, reading);
  return source;
}

std::size_t Count(std::string_view text, std::string_view piece) {
  std::size_t count = 0;
  // Steps past each whole match, so overlaps aren't counted: "aa" is in "aaa" once. The piece must
  // not be empty, because a step of zero would never end the loop.
  for (std::size_t at = 0; (at = text.find(piece, at)) != std::string_view::npos; at += piece.size()) ++count;
  return count;
}

// The page of `path` in a site of `sources`.
std::string PageIn(const Site& site, std::string_view path) {
  for (std::size_t index = 0; index < site.sources.size(); ++index) {
    if (site.sources[index].path == path) return SourcePage(site, index);
  }
  // Marks the test failed. Without it, a check that some markup is absent would pass on the empty
  // page returned below.
  ADD_FAILURE() << "no source " << path;
  return {};
}

// A small library: two folders, a name defined twice, commands, loads.
Site Library() {
  // In the site the order is b/twice.lsp, lib/shapes.lsp, main.lsp, with indexes 0, 1 and 2. That
  // is why `twice` resolves to the file in b/, though it is given last here.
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
  // A link is shown by its whole anchor. A missing link is shown in one of two ways: the end of an
  // anchor, such as `>mapcar</a>`, is absent whatever its href would be, or the text runs unbroken
  // to the closing span of its comment or string.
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
  // Cuts the page from the line's id to the next newline. The line's own number is a link as well,
  // so only an href into lib/ counts against it.
  EXPECT_EQ(main.substr(line, main.find('\n', line) - line).find("<a href=\"lib"), std::string::npos);
}

TEST(SitePages, AnchorsStandOnTheUsesInTextOrder) {
  const Site site = Library();
  const std::vector<TokenAnchor> anchors = AnchorsOf(site, 2);  // main.lsp, after b/ and lib/
  ASSERT_EQ(site.sources[2].path, "main.lsp");
  ASSERT_FALSE(anchors.empty());
  EXPECT_EQ(anchors.front(), (TokenAnchor{3, 4, "lib/shapes.lsp.html#L1", ""}));
  // The order is strict, so two anchors on one token fail as well.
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
  // Shared leading folders drop out, and each folder left on the `from` side becomes "..": from
  // x/y/ to x/z/b.lsp.html, x is shared, y gives "../" and z/b.lsp.html follows. In a file name,
  // "#" and "?" must be percent-encoded, or a browser would read them as the start of a fragment
  // or a query. Other bytes are encoded one by one, so the two bytes of an accented letter give
  // two escapes.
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
  // Both folders hold a util.lsp, so the name alone doesn't decide: a load from b/ gets b's file
  // and a load from a/ gets a's.
  const Site site = MakeSite({Source("a/util.lsp", ""), Source("b/util.lsp", ""), Source("b/main.lsp", "")});
  EXPECT_EQ(site.sources[LoadedSource(site, 2, "util")].path, "b/util.lsp");
  // No folder of the site matches the drive and folder here, so the file's name decides, in any
  // letter case.
  EXPECT_EQ(site.sources[LoadedSource(site, 0, "C:\\lisp\\UTIL.lsp")].path, "a/util.lsp");
  // The number of sources is the answer for "no such file", so a caller must compare before using
  // the result as an index. A load of util.fas isn't taken for util.lsp.
  EXPECT_EQ(LoadedSource(site, 0, "util.fas"), site.sources.size());
}

TEST(SitePages, IndexListsDefinitionsCommandsFirstAndWhatIsDefinedNowhere) {
  const Site site = Library();
  const std::string index = IndexPage(site);
  // In lib/shapes.lsp the command comes before the functions of the text.
  const std::size_t command = index.find("<code>c:Other</code>");
  const std::size_t function = index.find("<code>draw-box</code>");
  ASSERT_NE(command, std::string::npos);
  // npos is the largest size_t, so without this a missing function would pass the order check
  // below.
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
  // The same call has a full href in the index but only the fragment on the file's own page.
  EXPECT_NE(PageIn(site, "main.lsp").find("Not defined in this folder: <a href=\"#L9\"><code>missing-one</code></a>"),
            std::string::npos);
  EXPECT_EQ(index.find("<code>princ</code>"), std::string::npos);
  // Every folder has its heading, which the pages' paths link to.
  EXPECT_NE(index.find("id=\"d1\""), std::string::npos);
  EXPECT_NE(PageIn(site, "lib/shapes.lsp").find("<a href=\"../index.html#d2\">lib</a>"), std::string::npos);
}

TEST(SitePages, NamesAndTextsAreEscapedInEveryPage) {
  // Made without Source, so it has no text or map. Its `problem` is the reason the index prints
  // after "skipped, ".
  SiteSource unreadable;
  unreadable.path = "a&b.lsp";
  unreadable.problem = "no such file";
  // The literals are split after \xDF because a hex escape takes in every hex digit that follows,
  // and "e" is one.
  const Site site = MakeSite({
      Source("x<y.lsp", ";; Makes <b> & \"c\".\n(defun <tag> () 1)\n(<tag>)\n"),
      Source("caf\xC3\xA9.lsp", ";; Caf\xC3\xA9.\n(defun caf\xC3\xA9 () 1)\n"),
      Source("latin.lsp", ";; Stra\xDF" "e.\n(defun stra\xDF" "e () 1)\n"),
      std::move(unreadable),
  });
  const std::string index = IndexPage(site);
  EXPECT_NE(index.find("<code>&lt;tag&gt;</code>"), std::string::npos);
  EXPECT_NE(index.find("Makes &lt;b&gt; &amp; &quot;c&quot;."), std::string::npos);
  // The page's file name and the shown path are escaped in different ways: "<" is _3C in the name
  // of the page and &lt; in the text of the link.
  EXPECT_NE(index.find("<a href=\"x_3Cy.lsp.html\">x&lt;y.lsp</a>"), std::string::npos);
  EXPECT_NE(index.find("a&amp;b.lsp: skipped, no such file"), std::string::npos);
  // The index is UTF-8: a UTF-8 name as references, an 8-bit byte (in a set
  // the file does not name) as the replacement character, never raw.
  EXPECT_NE(index.find("<code>caf&#xE9;</code>"), std::string::npos);
  EXPECT_NE(index.find("<code>stra&#xFFFD;e</code>"), std::string::npos);
  // One raw 8-bit byte would make the whole index invalid as UTF-8, so it may not turn up
  // anywhere, not just in the name checked above.
  EXPECT_EQ(index.find('\xDF'), std::string::npos);
  EXPECT_NE(index.find("<meta charset=\"utf-8\">"), std::string::npos);
  // Each page declares its set as `auto` does: UTF-8 text says so, an
  // 8-bit text declares nothing and keeps its bytes in the code.
  EXPECT_NE(PageIn(site, "caf\xC3\xA9.lsp").find("<meta charset=\"utf-8\">"), std::string::npos);
  const std::string latin = PageIn(site, "latin.lsp");
  // The search stops before the "=", so a declaration of any set would be found.
  EXPECT_EQ(latin.find("<meta charset"), std::string::npos);
  EXPECT_NE(latin.find("stra\xDF" "e"), std::string::npos);
  EXPECT_NE(PageIn(site, "x<y.lsp").find("<a href=\"#L2\">&lt;tag&gt;</a>"), std::string::npos);
}

TEST(SitePages, PagesLinkTheSharedStylesheetAndTheWholeBodyTakesThePalette) {
  const Site site = Library();
  // A page one folder down, so the shared stylesheet has to be reached through "../" while the
  // source to download is linked without a folder.
  const std::string page = PageIn(site, "lib/shapes.lsp");
  EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"../lspcolor.css\">"), std::string::npos);
  // The colors come from the linked file alone: a page carries no style block of its own.
  EXPECT_EQ(page.find("<style>"), std::string::npos);
  EXPECT_NE(page.find("<body class=\"lspcolor lsp-site\">"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"shapes.lsp\" download>shapes.lsp</a>"), std::string::npos);
  // The line ids are the class markup's own.
  EXPECT_NE(page.find("<span class=\"lsp-line\" id=\"L4\"><a href=\"#L4\" data-line=\"4\""), std::string::npos);
  const std::string sheet = SiteStylesheet();
  EXPECT_NE(sheet.find("@media (prefers-color-scheme: dark)"), std::string::npos);
  // The second argument of var() counts only while the first is unset, so a --lsp-background set
  // by the user wins over the palette.
  EXPECT_NE(sheet.find("body.lsp-site {\n  background-color: var(--lsp-background, var(--lsp-palette-background));"),
            std::string::npos);
}

// Dialog files and the AutoLISP that opens them: a dialog named in two
// files, the same key in two dialogs, a prototype's key.
Site Dialogs() {
  // Path order goes by bytes, and capitals come before small letters: Other.DCL is 0, dlg/box.dcl
  // 1, main.lsp 2 and plain.lsp 3. So the first `box` of the folder is the one in Other.DCL, which
  // main.lsp never loads.
  return MakeSite({
      Source("dlg/box.dcl",
             "box : dialog {\n"
             "  : edit_box { key = \"w\"; }\n"
             "  ok_cancel;\n"
             "}\n"
             "size : dialog { : edit_box { key = \"w\"; } }\n"
             "p : button { key = \"proto\"; }\n"),
      Source("Other.DCL", "box : dialog { : toggle { key = \"only-here\"; } }\n"),
      Source("main.lsp",
             "(defun c:Box (/ id)\n"
             "  (setq id (load_dialog \"dlg/box.dcl\"))\n"
             "  (load_dialog \"BOX\")\n"
             "  (load_dialog \"nowhere\")\n"
             "  (new_dialog \"size\" id)\n"
             "  (set_tile \"w\" \"1\")\n"
             "  (new_dialog \"box\" id)\n"
             "  (action_tile \"w\" \"(done_dialog)\")\n"
             "  (get_tile \"proto\")\n"
             "  (mode_tile \"only-here\" 1)\n"
             "  (action_tile \"absent\" \"\")\n"
             "  (new_dialog \"absent\" id)\n"
             "  (new_dialog \"Box\" id))\n"),
      Source("plain.lsp", "(new_dialog \"box\" id)\n(set_tile \"w\" \"\")\n"),
  });
}

// The markup of a string's link, as a page writes it.
std::string StringLink(std::string_view href, std::string_view value) {
  // The anchor stands inside the string's span and takes in both quotes. Nothing is escaped here,
  // so the href and value must already be in the form the page uses.
  return "<span class=\"lsp-string\"><a href=\"" + std::string(href) + "\">&quot;" + std::string(value) +
         "&quot;</a></span>";
}

TEST(SitePages, DialogLinkRules) {
  const Site site = Dialogs();
  struct Case {
    const char* rule;
    const char* page;
    std::string markup;
    bool present;
  };
  const Case cases[] = {
      {"load_dialog with the ending links to the dialog file's page", "main.lsp",
       StringLink("dlg/box.dcl.html", "dlg/box.dcl"), true},
      {"load_dialog without it, in another letter case", "main.lsp", StringLink("dlg/box.dcl.html", "BOX"), true},
      {"load_dialog of a file the folder lacks is no link", "main.lsp", "&quot;nowhere&quot;</a>", false},
      {"new_dialog links to the dialog in the file the source loads", "main.lsp",
       StringLink("dlg/box.dcl.html#dialog-box", "box"), true},
      {"a tile call links to the key of the dialog opened last", "main.lsp",
       StringLink("dlg/box.dcl.html#key-size-w", "w"), true},
      {"and after the next new_dialog, to that one's", "main.lsp", StringLink("dlg/box.dcl.html#key-box-w", "w"), true},
      {"a prototype's key in the open dialog's file", "main.lsp", StringLink("dlg/box.dcl.html#key--proto", "proto"),
       true},
      {"a key of no loaded file: the folder's", "main.lsp",
       StringLink("Other.DCL.html#key-box-only.2Dhere", "only-here"), true},
      {"a key the folder lacks is no link", "main.lsp", "&quot;absent&quot;</a>", false},
      {"dialog names keep their letter case", "main.lsp", "&quot;Box&quot;</a>", false},
      {"with no load_dialog, the folder's first dialog of the name", "plain.lsp",
       StringLink("Other.DCL.html#dialog-box", "box"), true},
      {"and its key is that dialog's file's first", "plain.lsp", StringLink("dlg/box.dcl.html#key-box-w", "w"), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageIn(site, c.page).find(c.markup) != std::string::npos, c.present) << c.rule << "\n" << c.markup;
  }
  // Each dialog lists where it is opened from, as the links find it.
  ASSERT_EQ(site.sources[1].path, "dlg/box.dcl");
  const auto openers = DialogOpeners(site);
  using Openers = std::vector<PlaceAt>;
  EXPECT_EQ(openers.at({1, 0}), (Openers{{2, 7}}));  // box, from main.lsp
  EXPECT_EQ(openers.at({1, 1}), (Openers{{2, 5}}));  // size
  EXPECT_EQ(openers.at({0, 0}), (Openers{{3, 1}}));  // Other.DCL's box, from plain.lsp
  // new_dialog "absent" and new_dialog "Box" find no dialog and so add no entry.
  EXPECT_EQ(openers.size(), 3u);
  const std::string index = IndexPage(site);
  EXPECT_NE(index.find("<code>size</code></a> <small>(dialog)</small> <span class=\"lsp-callers\">Opened from 1 place: "
                       "<a href=\"main.lsp.html#L5\">main.lsp:5</a></span></li>"),
            std::string::npos);
}

TEST(SitePages, DialogPagesAreInTheDclReadingWithATargetForEachDialogAndKey) {
  // Dialog d is defined twice and has the key k twice, so ids made for each place would repeat.
  // The k in e is no repeat, because the dialog's name is part of the id.
  const Site site = MakeSite({Source("a.dcl",
                                     "d : dialog { key = \"k\"; : button { key = \"k\"; } }\n"
                                     "d : dialog { }\n"
                                     "e : dialog { : row { : button { key = \"k\"; } } }\n")});
  const std::string page = PageIn(site, "a.dcl");
  EXPECT_NE(page.find("<span id=\"dialog-d\"><span class=\"lsp-definition\">d</span></span> "
                      "<span class=\"lsp-operator\">:</span> <span class=\"lsp-keyword\">dialog</span>"),
            std::string::npos);
  EXPECT_NE(page.find("<span class=\"lsp-string\"><span id=\"key-e-k\">&quot;k&quot;</span></span>"),
            std::string::npos);
  // An id stands once: the first dialog d and its first key k have them.
  EXPECT_EQ(Count(page, "id=\"dialog-d\""), 1u);
  EXPECT_EQ(Count(page, "id=\"key-d-k\""), 1u);
  EXPECT_LT(page.find("<span id=\"key-d-k\">"), page.find("id=\"L2\""));
  // The name d is listed once, though two dialogs have it.
  EXPECT_NE(page.find("<p>Dialogs: <a href=\"#dialog-d\"><code>d</code></a> <a href=\"#dialog-e\"><code>e</code></a></p>"),
            std::string::npos);
  // The index lists the dialogs under their file, for the filter too.
  EXPECT_NE(IndexPage(site).find("<li data-filter=\"e\"><a href=\"a.dcl.html#dialog-e\"><code>e</code></a> "
                                 "<small>(dialog)</small> <span class=\"lsp-callers\">Not opened in this folder</span></li>"),
            std::string::npos);
}

TEST(SitePages, TitlesAreTheFilesNameInSeventyCharactersOfMarkup) {
  const std::string sixtySix(66, 'a');  // with ".lsp", 70
  std::string accented;
  for (int i = 0; i < 20; ++i) accented.append("\xC3\xA9");
  std::string tenAccents;
  for (int i = 0; i < 10; ++i) tenAccents.append("&#xE9;");
  struct Case {
    std::string path;
    std::string title;
  };
  // The folder is left out, and the limit counts the characters of the markup, not of the name.
  // With one letter more than 70, the title is cut to 62, which leaves room for the eight of the
  // ellipsis. Ten accented letters take 60 and the ellipsis makes 68; an eleventh would make 74.
  const Case cases[] = {
      {"dir/a&b.lsp", "a&amp;b.lsp"},
      {"x/" + sixtySix + ".lsp", sixtySix + ".lsp"},
      {"x/" + sixtySix + "a.lsp", std::string(62, 'a') + "&#x2026;"},
      // A reference whole or not at all: ten of six characters, the ellipsis's eight.
      {accented + ".lsp", tenAccents + "&#x2026;"},
      {std::string(30, '\xE9') + ".lsp", [] {
         // A lone 0xE9 isn't UTF-8, so each byte becomes a reference of eight characters: seven of
         // them and the ellipsis make 64, and an eighth would make 72.
         std::string title;
         for (int i = 0; i < 7; ++i) title.append("&#xFFFD;");
         return title + "&#x2026;";
       }()},
  };
  for (const Case& c : cases) {
    const Site site = MakeSite({Source(c.path, "(princ)\n")});
    const std::string page = PageIn(site, c.path);
    EXPECT_NE(page.find("<title>" + c.title + "</title>"), std::string::npos) << c.path;
    // Tests the expected title itself, so a new case can't ask for one over the limit.
    EXPECT_LE(c.title.size(), 70u);
  }
}

TEST(SitePages, DialogAndKeyIdsAreDistinctAndPlain) {
  EXPECT_EQ(DialogId("numinc"), "dialog-numinc");
  // A byte that is no letter, digit or underscore becomes a dot and two hex digits: the space is
  // .20 and the accented letter, two bytes in UTF-8, is .C3.A9.
  EXPECT_EQ(DialogId("a b\xC3\xA9"), "dialog-a.20b.C3.A9");
  EXPECT_EQ(KeyId("", "ok"), "key--ok");
  EXPECT_EQ(KeyId("d_1", "a.b"), "key-d_1-a.2Eb");
  // The hyphen separates dialog and key, so inside a name it must be escaped. Left alone, both
  // sides would be key-a-b-c.
  EXPECT_NE(KeyId("a-b", "c"), KeyId("a", "b-c"));
  // The dot that starts an escape is escaped too: "a.2D" becomes a.2E2D, while "a-" becomes a.2D.
  EXPECT_NE(KeyId("a.2D", "b"), KeyId("a-", "b"));
}

TEST(SitePages, EachDefinitionListsWhereItIsCalledFrom) {
  std::string many;
  for (int i = 0; i < 24; ++i) many.append("(used)\n");
  const Site site = MakeSite({
      Source("a.lsp", "(defun used () 1)\n(defun once () (mapcar 'used l))\n(defun never () 1)\n(defun c:Cmd () 1)\n"),
      Source("b.lsp", many + "(once)\n"),
  });
  const std::string index = IndexPage(site);
  // In path and text order: a.lsp's reference first, then b.lsp's lines.
  std::string expected = "<span class=\"lsp-callers\">Called from 25 places: <a href=\"a.lsp.html#L2\">a.lsp:2</a>";
  // Twenty places are shown, one from a.lsp and 19 of the 24 in b.lsp, so five are left for "and 5
  // more".
  for (int line = 1; line <= 19; ++line) {
    expected.append(", <a href=\"b.lsp.html#L" + std::to_string(line) + "\">b.lsp:" + std::to_string(line) + "</a>");
  }
  expected.append(" and 5 more</span>");
  EXPECT_NE(index.find(expected), std::string::npos) << index;
  // The 19 and the 5 above follow from this constant and have to change with it.
  EXPECT_EQ(kCallersShown, 20u);
  EXPECT_NE(index.find("<code>once</code></a> <span class=\"lsp-callers\">Called from 1 place: "
                       "<a href=\"b.lsp.html#L25\">b.lsp:25</a></span>"),
            std::string::npos);
  EXPECT_NE(index.find("<code>never</code></a> <span class=\"lsp-callers\">Not called in this folder</span>"),
            std::string::npos);
  // A command is typed: no caller is missing.
  EXPECT_NE(index.find("<code>c:Cmd</code></a> <small>(command)</small></li>"), std::string::npos);
  // Only the index cuts its list: the table of uses keeps all 25.
  EXPECT_EQ(UsesOfDefinedNames(site).at("used").size(), 25u);
}

TEST(SitePages, ANameDefinedTwiceIsListedAtBothAndMarked) {
  // f and F are one name, and two definitions in one file count separately. The call in b.lsp
  // links to a.lsp although b.lsp defines f itself: path order decides, not nearness.
  const Site site = MakeSite({
      Source("a.lsp", "(defun f () 1)\n(defun F () 2)\n"),
      Source("b.lsp", "(defun f () 3)\n(f)\n"),
  });
  const std::string index = IndexPage(site);
  EXPECT_EQ(Count(index, "(<a href=\"#defined-twice\">defined 3 times</a>)"), 3u);
  EXPECT_NE(index.find("<li><code>f</code>: <a href=\"a.lsp.html#L1\">a.lsp:1</a> <a href=\"a.lsp.html#L2\">a.lsp:2</a> "
                       "<a href=\"b.lsp.html#L1\">b.lsp:1</a></li>"),
            std::string::npos);
  // The marks link to this id, so the section has to be there.
  EXPECT_NE(index.find("<section id=\"defined-twice\">"), std::string::npos);
  // The call links to the first.
  EXPECT_NE(PageIn(site, "b.lsp").find("<a href=\"a.lsp.html#L1\">f</a>"), std::string::npos);
}

TEST(SitePages, DatesAreTheUtcDayInIsoForm) {
  struct Case {
    std::int64_t seconds;
    const char* date;
  };
  // Seconds before 1970 must round down to the day: -1 is the last second of 1969-12-31, where
  // division toward zero would give 1970-01-01. 951782400 and 951868799 are the first and last
  // second of one leap day, and the next second is March 1. The last two cases are the ends of the
  // years with four digits, 1 and 9999.
  const Case cases[] = {
      {0, "1970-01-01"},           {-1, "1969-12-31"},          {951782400, "2000-02-29"},
      {951868799, "2000-02-29"},   {951868800, "2000-03-01"},   {1798761599, "2026-12-31"},
      {253402300799, "9999-12-31"}, {-62135596800, "0001-01-01"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsoDate(c.seconds), c.date) << c.seconds;
  SiteSource source = Source("a.lsp", "(princ)\n");
  // Source sets no time, so it is set here before the site is made. It is the last second of the
  // leap day tested above.
  source.modified = 951868799;
  const Site site = MakeSite({std::move(source)});
  EXPECT_NE(PageIn(site, "a.lsp").find("<a href=\"a.lsp\" download>a.lsp</a>, 8 bytes, modified "
                                       "<time datetime=\"2000-02-29\">2000-02-29</time></p>"),
            std::string::npos);
  EXPECT_NE(IndexPage(site).find("<small>8 bytes, <time datetime=\"2000-02-29\">2000-02-29</time></small>"),
            std::string::npos);
}

TEST(SitePages, EightBitTextsAreDecodedFromTheSitesCharset) {
  // Called once for each case, so every site starts from sources no other site has used.
  auto sources = [] {
    return std::vector<SiteSource>{
        Source("latin.lsp", ";; Stra\xDF" "e \x80.\n(defun stra\xDF" "e () (gro\xDF))\n"),
        Source("utf8.lsp", ";; Caf\xC3\xA9.\n(defun caf\xC3\xA9 () 1)\n"),
        Source("ascii.lsp", "(defun plain () 1)\n"),
        Source("jis.lsp", ";; \x82\xA0\n(defun j\x82\xA0 () 1)\n"),
    };
  };
  struct Case {
    const char* label;
    std::vector<std::string> inIndex;
    const char* latinDeclares;  // empty: no declaration
  };
  // The same bytes give other letters in each set: 0xDF is U+00DF in windows-1252 and U+FF9F in
  // shift_jis. Each string is decoded on its own. In shift_jis the name has only 0xDF and decodes,
  // but the description also holds 0x80, so both its 8-bit bytes become replacement characters. A
  // label no converter knows is still declared on the page, since the browser may know it.
  const Case cases[] = {
      {"", {"<code>stra&#xFFFD;e</code>", "<code>caf&#xE9;</code>", "<code>gro&#xFFFD;</code>"}, ""},
      {"windows-1252",
       {"<code>stra&#xDF;e</code>", "Stra&#xDF;e &#x20AC;.", "<code>caf&#xE9;</code>", "<code>gro&#xDF;</code>",
        "<code>j&#x201A;&#xA0;</code>"},
       "windows-1252"},
      // latin1 is windows-1252 to a browser, and so to the converter.
      {"Latin1", {"Stra&#xDF;e &#x20AC;."}, "Latin1"},
      // A text that is no text in the set (0x80 in shift_jis): the replacement character.
      {"shift_jis", {"<code>j&#x3042;</code>", "<code>stra&#xFF9F;e</code>", "Stra&#xFFFD;e &#xFFFD;."}, "shift_jis"},
      // A set that no converter knows: the replacement character.
      {"x-user-defined", {"<code>stra&#xFFFD;e</code>"}, "x-user-defined"},
      // UTF-8 can't be the set of an 8-bit text: nothing is declared.
      {"utf-8", {"<code>stra&#xFFFD;e</code>"}, ""},
  };
  for (const Case& c : cases) {
    const Site site = MakeSite(sources(), c.label);
    const std::string index = IndexPage(site);
    for (const std::string& piece : c.inIndex) EXPECT_NE(index.find(piece), std::string::npos) << c.label << ": " << piece;
    EXPECT_NE(index.find("<meta charset=\"utf-8\">"), std::string::npos);
    const std::string latin = PageIn(site, "latin.lsp");
    // With no declaration expected, this looks for the viewport tag instead, and the count below
    // is what proves that no set is declared.
    const std::string declared = std::string(c.latinDeclares).empty()
                                     ? std::string("<meta name=\"viewport\"")
                                     : "<meta charset=\"" + std::string(c.latinDeclares) + "\">";
    EXPECT_NE(latin.find(declared), std::string::npos) << c.label;
    // Counts declarations of any set, so a second one with another label fails too.
    EXPECT_EQ(Count(latin, "<meta charset"), std::string(c.latinDeclares).empty() ? 0u : 1u) << c.label;
    // The page keeps the source's own bytes, for the set it declares.
    EXPECT_NE(latin.find("stra\xDF" "e"), std::string::npos) << c.label;
    // UTF-8 and ASCII texts declare utf-8 whatever the site's set.
    EXPECT_NE(PageIn(site, "utf8.lsp").find("<meta charset=\"utf-8\">"), std::string::npos) << c.label;
    // ASCII bytes mean the same in UTF-8, so this text can declare utf-8 even in a site whose
    // label is shift_jis.
    EXPECT_NE(PageIn(site, "ascii.lsp").find("<meta charset=\"utf-8\">"), std::string::npos) << c.label;
  }
}

}  // namespace
}  // namespace lspcolor::site
