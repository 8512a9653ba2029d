// The reduce step of a site: from the maps of all a folder's sources, each
// source's page with its calls linked to their definitions, the index, and
// the site's own stylesheet rules. Pages are made in memory; site_main.cc
// reads the folder and writes the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "renderers/linked_markup.h"
#include "site/site_map.h"

namespace lspcolor::site {

/// One source of the folder.
struct SiteSource {
  std::string path;          // relative to the folder, "/" between names, as the file system gives its bytes
  std::string sitePath;      // of its copy in the site (MakeSite): `path`, unless that names another's on a case-blind disk
  std::uint64_t size = 0;    // of the file, in bytes
  bool readable = false;     // false: `problem` says why it has no page
  std::string problem;
  std::string text;          // the text its page shows (a UTF-16 file's UTF-8)
  bool fromUtf16 = false;
  SourceMap map;
};

/// Where a definition stands.
struct DefinitionAt {
  std::size_t source = 0;  // in Site::sources
  std::size_t definition = 0;  // in its map's definitions
};

struct Site {
  std::vector<SiteSource> sources;  // in path order
  // Each defined name, folded, with its definitions in path and text order.
  std::map<std::string, std::vector<DefinitionAt>> definitions;
  // Every folder that holds a source, and their ancestors: "" (the root)
  // first, then in path order; the index's headings are numbered so.
  std::vector<std::string> folders;
  // The readable sources by their file name, folded, in path order: what
  // a load finds.
  std::map<std::string, std::vector<std::size_t>> byName;
};

/// The site of `sources`: sorted by path (bytewise), definitions gathered,
/// each source's sitePath set: its path, or for a path that names the same
/// file as an earlier one where letter case is not told apart ("A.LSP",
/// "a.lsp"), the path with "~2" (or the first free number) before its
/// ending, so that no two copies or pages share a file on any disk.
Site MakeSite(std::vector<SiteSource> sources);

/// The name of a source's page ("a/b.lsp.html") and of the site's files.
std::string PageOf(std::string_view sourcePath);
inline constexpr std::string_view kIndexPage = "index.html";
inline constexpr std::string_view kStylesheetFile = "lspcolor.css";

/// The href from the page at `fromPath` to the file at `toPath`, both
/// relative to the site's root: "../" up to their common folder, then the
/// rest, each byte outside letters, digits and "-._~/" as %HH.
std::string RelativeHref(std::string_view fromPath, std::string_view toPath);

/// The source that `(load "value")` in source `from` loads, or
/// sources.size(): the value's last name, ".lsp" added when it has no
/// such ending, matched in any letter case against the sources' names; the
/// one in `from`'s folder first, else the first in path order.
std::size_t LoadedSource(const Site& site, std::size_t from, std::string_view value);

/// The links in the code of source `index`, in the order of the text:
/// each call and reference of a name defined in the folder to its first
/// definition's line, each load to the loaded source's page.
std::vector<TokenAnchor> AnchorsOf(const Site& site, std::size_t index);

/// The called names of source `index` that are neither built in nor
/// defined in the folder, folded, each once, sorted.
std::vector<std::string> UndefinedCalls(const Site& site, std::size_t index);

/// Everything the page of source `index` takes from the site beyond its
/// own source (its size and text): two sites whose inputs for a
/// source are equal give it the same page. An incremental build rewrites
/// a page whose source is unchanged only when these differ, so whatever
/// SourcePage reads from other sources must be here.
std::string PageInputs(const Site& site, std::size_t index);

/// The page of readable source `index`: its header, its code in class
/// markup with line numbers and links. Throws std::bad_alloc.
std::string SourcePage(const Site& site, std::size_t index);

/// The index page. Throws std::bad_alloc.
std::string IndexPage(const Site& site);

/// The site's stylesheet: the project's, then the rules of the site's
/// header and index.
std::string SiteStylesheet();

}  // namespace lspcolor::site
