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
#include <tuple>
#include <utility>
#include <vector>

#include "renderers/linked_markup.h"
#include "site/site_map.h"

namespace lspcolor::site {

/// One source of the folder.
struct SiteSource {
  std::string path;          // relative to the folder, "/" between names, as the file system gives its bytes
  std::string sitePath;      // of its copy in the site (MakeSite): `path`, unless that names another's on a case-blind disk
  std::uint64_t size = 0;    // of the file, in bytes
  std::int64_t modified = 0; // the file's modification time: seconds since 1970-01-01 UTC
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

/// Where a dialog or a tile key stands: its source, and its index in the
/// map's dialogs or keys.
struct DialogItemAt {
  std::size_t source = 0;
  std::size_t item = 0;
  bool operator==(const DialogItemAt&) const = default;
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
  // Each dialog and each tile key of the dialog files, by name as
  // written (the dialog language tells case apart), in path and text order.
  std::map<std::string, std::vector<DialogItemAt>> dialogs;
  std::map<std::string, std::vector<DialogItemAt>> keys;
  // The first key of each value in each dialog (source, dialog number as
  // TileKey::dialog has it, value): the index in that source's keys.
  std::map<std::tuple<std::size_t, std::size_t, std::string>, std::size_t> keyInDialog;
  // The label of the character set the 8-bit sources are written in
  // (LSPCOLOR_CHARSET), empty when none was given.
  std::string charset;
};

/// The site of `sources`: sorted by path (bytewise), definitions, dialogs
/// and keys gathered, each source's sitePath set: its path, or for a path
/// that names the same file as an earlier one where letter case is not
/// told apart ("A.LSP", "a.lsp"), the path with "~2" (or the first free
/// number) before its ending, so that no two copies or pages share a file
/// on any disk; `charset` a label (IsCharsetLabel) or empty.
Site MakeSite(std::vector<SiteSource> sources, std::string_view charset = {});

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

/// The dialog file that `(load_dialog "value")` in source `from` loads,
/// or sources.size(): as LoadedSource, the ending ".dcl".
std::size_t LoadedDialogFile(const Site& site, std::size_t from, std::string_view value);

/// The ids of a dialog file's targets: "dialog-" and the dialog's name,
/// "key-", the name of the dialog around the tile (empty in a prototype),
/// "-" and the key; each byte outside letters, digits and "_" as ".HH".
std::string DialogId(std::string_view dialog);
std::string KeyId(std::string_view dialog, std::string_view key);

/// The links in the code of source `index`, in the order of the text:
/// each call and reference of a name defined in the folder to its first
/// definition's line, each load to the loaded source's page, each
/// load_dialog to the dialog file's page, each new_dialog to its dialog
/// and each tile call to its key (in the dialog the last new_dialog
/// before it opened, else in the dialog files the source loads, else in
/// any). A dialog file's anchors are the targets of its dialogs and
/// keys (an id, no href), the first of each id only.
std::vector<TokenAnchor> AnchorsOf(const Site& site, std::size_t index);

/// Where each use (call or reference) of the names defined in the folder
/// stands, by folded name, in path and text order: what "called from"
/// lists.
struct UseAt {
  std::size_t source = 0;
  std::size_t use = 0;  // in its map's uses
};
std::map<std::string, std::vector<UseAt>> UsesOfDefinedNames(const Site& site);

/// A line of a source: where a dialog is opened from.
struct PlaceAt {
  std::size_t source = 0;
  std::size_t line = 0;
  bool operator==(const PlaceAt&) const = default;
};

/// Where each dialog is opened from: the new_dialog calls that link to
/// it (as AnchorsOf finds their dialog), by (source, index in its map's
/// dialogs), in path and text order.
std::map<std::pair<std::size_t, std::size_t>, std::vector<PlaceAt>> DialogOpeners(const Site& site);

/// How many callers (or openers) the index lists before "and N more".
inline constexpr std::size_t kCallersShown = 20;

/// The date of `seconds` since 1970-01-01 UTC, as ISO 8601 writes it
/// ("2024-02-29"), in UTC.
std::string IsoDate(std::int64_t seconds);

/// What the page of source `index` declares: "utf-8" for UTF-8 (and
/// ASCII) text, the site's label for an 8-bit text, else nothing.
std::string_view PageCharset(const Site& site, std::size_t index);

/// The called names of source `index` that are neither built in nor
/// defined in the folder, folded, each once, sorted.
std::vector<std::string> UndefinedCalls(const Site& site, std::size_t index);

/// The same, each with the line of its first call in the source.
struct UndefinedCall {
  std::string name;  // folded
  std::size_t line = 0;
  bool operator==(const UndefinedCall&) const = default;
};
std::vector<UndefinedCall> UndefinedCallLines(const Site& site, std::size_t index);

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
