#include "site/site_pages.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <utility>

#include "text/byte_buffer.h"
#include "text/charset.h"
#include "convert/class_lines.h"
#include "text/output.h"
#include "convert/page_frame.h"
#include "text/source_text.h"
#include "command/platform.h"
#include "highlight/entities.h"
#include "lexers/autolisp_lexer.h"
#include "lexers/dcl_lexer.h"
#include "lspcolor_stylesheet.h"

namespace lspcolor::site {
namespace {

using namespace std::string_view_literals;

// The rules of the site's own parts. The body carries the class lspcolor,
// so that the palettes (and the reader's scheme or a site's switch) colour
// the whole page, not only the code.
constexpr std::string_view kSiteRules = R"(
/* The site's pages (lspcolor-site): the whole body in the block's palette. */
body.lsp-site {
  background-color: var(--lsp-background, var(--lsp-palette-background));
  color: var(--lsp-text, var(--lsp-palette-text));
  font-family: system-ui, sans-serif;
  margin: 1em;
}
body.lsp-site a { color: var(--lsp-keyword, var(--lsp-palette-keyword)); }
body.lsp-site .lsp-site-header { margin-bottom: 1em; }
body.lsp-site .lsp-site-header p { margin: 0.25em 0; }
body.lsp-site pre.lspcolor a:not([data-line]) { color: inherit; text-decoration: underline dotted; }
body.lsp-site .lsp-description { white-space: pre-line; }
body.lsp-site .lsp-callers { display: block; font-size: smaller; }
body.lsp-site .lsp-undefined, body.lsp-site .lsp-unreadable { color: var(--lsp-string, var(--lsp-palette-string)); }
body.lsp-site #filter { font: inherit; padding: 0.25em; min-width: 20em; }
body.lsp-site .lsp-level-1 { margin-left: 1em; }
body.lsp-site .lsp-level-2 { margin-left: 2em; }
body.lsp-site .lsp-level-3 { margin-left: 3em; }
body.lsp-site .lsp-level-4 { margin-left: 4em; }
body.lsp-site .lsp-level-5 { margin-left: 5em; }
body.lsp-site .lsp-level-6 { margin-left: 6em; }
body.lsp-site .lsp-level-7 { margin-left: 7em; }
body.lsp-site .lsp-level-8 { margin-left: 8em; }
)";

// The filter of the index: each definition's item holds its name and
// description in data-filter; a file with no item left is hidden too.
constexpr std::string_view kFilterScript = R"(<script>
(function () {
  var box = document.getElementById("filter");
  box.addEventListener("input", function () {
    var wanted = box.value.toLowerCase();
    document.querySelectorAll(".lsp-file").forEach(function (file) {
      var shown = 0;
      file.querySelectorAll("li[data-filter]").forEach(function (item) {
        var hit = item.getAttribute("data-filter").toLowerCase().indexOf(wanted) >= 0;
        item.hidden = !hit;
        if (hit) shown++;
      });
      file.hidden = wanted !== "" && shown === 0;
    });
  });
})();
</script>)";

// A text of the file system or of a source in any page: valid UTF-8 with
// each letter beyond ASCII as a reference, which reads alike whatever set
// the page declares; bytes of another set, which no page can name, as the
// replacement character.
void AppendText(std::string& out, std::string_view text) {
  if (IsValidUtf8(text)) {
    kHtmlNames.references(out, text);
    return;
  }
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      out.append("&#xFFFD;");
    } else {
      AppendEscaped(out, std::string_view(&c, 1));
    }
  }
}

// A name or a description of `source`: an 8-bit source's text decoded
// from the site's character set by the system's converter, so that the
// UTF-8 index shows its letters; else as AppendText does.
void AppendSourceText(std::string& out, const Site& site, const SiteSource& source, std::string_view text) {
  if (source.map.charset == Charset::eightBit && !site.charset.empty() && !IsValidUtf8(text)) {
    std::string utf8;
    if (platform::ConvertToUtf8(site.charset, text, utf8) && IsValidUtf8(utf8)) {
      kHtmlNames.references(out, utf8);
      return;
    }
  }
  AppendText(out, text);
}

// The indent of the index's tree: a class per level, the deepest ones
// sharing the last.
constexpr std::size_t kLevels = 8;

std::string LevelClass(std::size_t level) {
  std::string name = "lsp-level-";
  name.append(std::to_string(std::min(level, kLevels)));
  return name;
}

std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

std::string_view BaseNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EndsWith(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() && FoldName(name.substr(name.size() - ending.size())) == ending;
}

// What a load of `value` in `from` finds: the value's last name, `ending`
// added when it has none, in `from`'s folder first.
std::size_t LoadedWithEnding(const Site& site, std::size_t from, std::string_view value, std::string_view ending) {
  std::string wanted = FoldName(BaseNameOf(value));
  if (!EndsWith(wanted, ending)) wanted.append(ending);
  const auto named = site.byName.find(wanted);
  if (named == site.byName.end()) return site.sources.size();
  const std::string_view folder = FolderOf(site.sources[from].path);
  for (const std::size_t source : named->second) {
    if (FolderOf(site.sources[source].path) == folder) return source;
  }
  return named->second.front();
}

void AppendIdPiece(std::string& id, std::string_view text) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '_') {
      id.push_back(c);
    } else {
      id.push_back('.');
      id.push_back(kHex[byte >> 4]);
      id.push_back(kHex[byte & 0xF]);
    }
  }
}

// The name of the dialog around a key, empty for a prototype's.
std::string_view DialogOfKey(const SourceMap& map, const TileKey& key) {
  return key.dialog == kNoDefinition || key.dialog > map.dialogs.size() ? std::string_view{}
                                                                           : map.dialogs[key.dialog - 1].name;
}

std::string DialogHref(const Site& site, std::string_view fromPage, const DialogItemAt& at) {
  const SiteSource& target = site.sources[at.source];
  return RelativeHref(fromPage, PageOf(target.sitePath)) + "#" + DialogId(target.map.dialogs[at.item].name);
}

std::string KeyHref(const Site& site, std::string_view fromPage, const DialogItemAt& at) {
  const SiteSource& target = site.sources[at.source];
  const TileKey& key = target.map.keys[at.item];
  return RelativeHref(fromPage, PageOf(target.sitePath)) + "#" + KeyId(DialogOfKey(target.map, key), key.value);
}

// The dialog files a source loads, each with its place in the order of
// the text, and what has been found in them: each name looked up once,
// each lookup as long as the places of its name, so that a page's links
// cost no more than the site's dialogs and keys.
class DialogFinder {
 public:
  DialogFinder(const Site& site, std::size_t index) : site_(site) {
    for (const Link& link : site.sources[index].map.links) {
      if (link.kind != LinkKind::loadDialog) continue;
      const std::size_t loaded = LoadedDialogFile(site, index, link.value);
      if (loaded != site.sources.size()) rank_.emplace(loaded, rank_.size());
    }
  }

  // The dialog `name` that a new_dialog opens: in the first dialog file
  // the source loads that has it, else the first of the folder.
  std::optional<DialogItemAt> Dialog(const std::string& name) {
    const auto known = dialogs_.find(name);
    if (known != dialogs_.end()) return known->second;
    return dialogs_[name] = InLoadedFirst(site_.dialogs, name);
  }

  // The tile `key` that a tile call names: in the dialog opened last (or a
  // prototype of its file), else as Dialog finds a dialog.
  std::optional<DialogItemAt> Key(const std::optional<DialogItemAt>& open, const std::string& key) {
    if (open) {
      for (const std::size_t dialog : {open->item + 1, kNoDefinition}) {
        const auto at = site_.keyInDialog.find({open->source, dialog, key});
        if (at != site_.keyInDialog.end()) return DialogItemAt{open->source, at->second};
      }
    }
    const auto known = keys_.find(key);
    if (known != keys_.end()) return known->second;
    return keys_[key] = InLoadedFirst(site_.keys, key);
  }

 private:
  std::optional<DialogItemAt> InLoadedFirst(const std::map<std::string, std::vector<DialogItemAt>>& all,
                                            const std::string& name) const {
    const auto named = all.find(name);
    if (named == all.end()) return std::nullopt;
    std::optional<DialogItemAt> best;
    std::size_t bestRank = rank_.size();
    for (const DialogItemAt& at : named->second) {
      const auto rank = rank_.find(at.source);
      if (rank != rank_.end() && rank->second < bestRank) {
        best = at;
        bestRank = rank->second;
      }
    }
    return best ? best : named->second.front();
  }

  const Site& site_;
  std::map<std::size_t, std::size_t> rank_;  // a loaded file's place among those loaded
  std::map<std::string, std::optional<DialogItemAt>> dialogs_;
  std::map<std::string, std::optional<DialogItemAt>> keys_;
};

// A dialog file's targets: each dialog's name and each key's string, the
// first of each id only, so that no id stands twice in the page.
std::vector<TokenAnchor> DialogTargets(const SourceMap& map) {
  std::vector<TokenAnchor> anchors;
  std::set<std::string> ids;
  for (const Dialog& dialog : map.dialogs) {
    std::string id = DialogId(dialog.name);
    if (ids.insert(id).second) anchors.push_back({dialog.line, dialog.column, {}, std::move(id)});
  }
  for (const TileKey& key : map.keys) {
    std::string id = KeyId(DialogOfKey(map, key), key.value);
    if (ids.insert(id).second) anchors.push_back({key.line, key.column, {}, std::move(id)});
  }
  return anchors;
}

// Every folder of `sources`, its ancestors included, the root ("") first.
std::vector<std::string> FoldersOf(const std::vector<SiteSource>& sources) {
  std::set<std::string> folders{""};
  for (const SiteSource& source : sources) {
    for (std::string_view folder = FolderOf(source.path); !folder.empty(); folder = FolderOf(folder)) {
      if (!folders.emplace(folder).second) break;
    }
  }
  return {folders.begin(), folders.end()};
}

std::string FolderId(const std::vector<std::string>& folders, std::string_view folder) {
  const auto at = std::lower_bound(folders.begin(), folders.end(), folder);
  std::string id(1, 'd');
  id.append(std::to_string(at - folders.begin()));
  return id;
}

std::string LineHref(const Site& site, std::string_view fromPage, const DefinitionAt& at) {
  const SiteSource& target = site.sources[at.source];
  const std::string page = PageOf(target.sitePath);
  std::string href = page == fromPage ? std::string{} : RelativeHref(fromPage, page);
  href.append("#L").append(std::to_string(target.map.definitions[at.definition].line));
  return href;
}

void AppendSize(std::string& out, std::uint64_t size) {
  out.append(std::to_string(size)).append(size == 1 ? " byte" : " bytes");
}

// A page's title as markup: the file's name (the header shows its
// folders), cut with an ellipsis to 70 characters of markup, as search
// results show and html-validate's long-title rule counts them (a
// reference as its characters).
std::string TitleMarkup(std::string_view path) {
  constexpr std::size_t kTitleLength = 70;
  constexpr std::string_view kEllipsis = "&#x2026;";
  const std::string_view name = BaseNameOf(path);
  std::string title;
  AppendText(title, name);  // ASCII: every other letter a reference
  if (title.size() <= kTitleLength) return title;
  title.clear();
  for (std::size_t at = 0; at < name.size();) {
    // A byte of no UTF-8 character stands alone (as the replacement character).
    const std::size_t length = std::max<std::size_t>(1, Utf8SequenceLength(name.substr(at, 4)));
    std::string piece;
    AppendText(piece, name.substr(at, length));
    if (title.size() + piece.size() + kEllipsis.size() > kTitleLength) break;
    title.append(piece);
    at += length;
  }
  return title.append(kEllipsis);
}

struct UndefinedCallAt {
  std::size_t source;
  std::size_t line;
};

void AppendDate(std::string& out, std::int64_t modified) {
  const std::string date = IsoDate(modified);
  out.append("<time datetime=\"").append(date).append("\">").append(date).append("</time>");
}

void AppendLineLink(std::string& out, const Site& site, std::string_view fromPage, std::size_t source,
                    std::size_t line) {
  out.append("<a href=\"");
  AppendEscaped(out, RelativeHref(fromPage, PageOf(site.sources[source].sitePath)) + "#L" + std::to_string(line));
  out.append("\">");
  AppendText(out, site.sources[source].path);
  out.append(":").append(std::to_string(line)).append("</a>");
}

// Where something is called or opened from: "Called from 3 places:
// a.lsp:2, ...", each a link to its line, the first kCallersShown, then
// "and N more"; `none` when there is no place.
void AppendPlaces(std::string& out, const Site& site, std::string_view from, std::string_view none,
                  const std::vector<PlaceAt>& places) {
  out.append(" <span class=\"lsp-callers\">");
  if (places.empty()) {
    out.append(none).append("</span>");
    return;
  }
  out.append(from).append(" ").append(std::to_string(places.size())).append(places.size() == 1 ? " place:" : " places:");
  for (std::size_t at = 0; at < places.size() && at < kCallersShown; ++at) {
    out.append(at == 0 ? " " : ", ");
    AppendLineLink(out, site, kIndexPage, places[at].source, places[at].line);
  }
  if (places.size() > kCallersShown) out.append(" and ").append(std::to_string(places.size() - kCallersShown)).append(" more");
  out.append("</span>");
}

// `titleMarkup` escaped already.
void AppendHead(std::string& out, std::string_view charset, std::string_view titleMarkup,
                std::string_view stylesheet) {
  out.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n");
  if (!charset.empty()) out.append("<meta charset=\"").append(charset).append("\">\n");
  out.append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  out.append(titleMarkup);
  out.append("</title>\n<link rel=\"stylesheet\" href=\"");
  AppendEscaped(out, stylesheet);
  out.append("\">\n</head>\n<body class=\"lspcolor lsp-site\">\n");
}

// Whether `name` (one part of a path, before any ".") is a device that
// Windows opens in place of a file of that name, with any ending.
bool IsDeviceName(std::string_view name) {
  const std::string folded = FoldName(name.substr(0, name.find('.')));
  static constexpr std::string_view kDevices[] = {"con", "prn", "aux", "nul"};
  for (const std::string_view device : kDevices) {
    if (folded == device) return true;
  }
  return folded.size() == 4 && (folded.starts_with("com") || folded.starts_with("lpt")) && folded[3] >= '1' &&
         folded[3] <= '9';
}

// `path` as every common file system takes it, so that a site made on one
// can be copied to another (Windows, a FAT or NTFS disk): in each part, a
// byte such a system refuses (a control byte, < > : " \ | ? *, and each
// byte of a part that is not UTF-8 at 0x80 and above) becomes "_" and its
// two hex digits; a part that ends in a dot or a blank, or names a device,
// gets a "_" more.
std::string PortablePath(std::string_view path) {
  std::string portable;
  portable.reserve(path.size());
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, slash - start);
    const bool utf8 = IsValidUtf8(part);
    if (IsDeviceName(part)) portable.push_back('_');
    for (const char c : part) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || std::string_view("<>:\"\\|?*").find(c) != std::string_view::npos || (!utf8 && byte >= 0x80)) {
        portable.push_back('_');
        portable.push_back("0123456789ABCDEF"[byte >> 4]);
        portable.push_back("0123456789ABCDEF"[byte & 0xF]);
      } else {
        portable.push_back(c);
      }
    }
    if (!part.empty() && (part.back() == '.' || part.back() == ' ')) portable.push_back('_');
    if (slash == path.size()) break;
    portable.push_back('/');
    start = slash + 1;
  }
  return portable;
}

// Each source's sitePath, in path order: its PortablePath; of the paths
// that fold alike, the first keeps its own, each later one the first "~N"
// free of every path.
void SetSitePaths(std::vector<SiteSource>& sources) {
  std::set<std::string> paths;
  for (const SiteSource& source : sources) paths.insert(FoldName(PortablePath(source.path)));
  std::set<std::string> taken;
  for (SiteSource& source : sources) {
    source.sitePath = PortablePath(source.path);
    const std::string& path = source.sitePath;
    const std::string folded = FoldName(path);
    if (taken.insert(folded).second) continue;
    const std::size_t dot = path.rfind('.');
    const std::size_t stem =
        dot == std::string::npos || dot < path.size() - BaseNameOf(path).size() ? path.size() : dot;
    for (std::size_t number = 2;; ++number) {
      std::string candidate = path.substr(0, stem);
      candidate.append("~").append(std::to_string(number)).append(path.substr(stem));
      const std::string candidateFolded = FoldName(candidate);
      if (!paths.contains(candidateFolded) && taken.insert(candidateFolded).second) {
        source.sitePath = std::move(candidate);
        break;
      }
    }
  }
}

}  // namespace

Site MakeSite(std::vector<SiteSource> sources, std::string_view charset) {
  Site site;
  site.sources = std::move(sources);
  site.charset = std::string(charset);
  std::sort(site.sources.begin(), site.sources.end(),
            [](const SiteSource& a, const SiteSource& b) { return a.path < b.path; });
  site.folders = FoldersOf(site.sources);
  SetSitePaths(site.sources);
  for (std::size_t source = 0; source < site.sources.size(); ++source) {
    if (site.sources[source].readable) site.byName[FoldName(BaseNameOf(site.sources[source].path))].push_back(source);
  }
  for (std::size_t source = 0; source < site.sources.size(); ++source) {
    const std::vector<Definition>& definitions = site.sources[source].map.definitions;
    for (std::size_t definition = 0; definition < definitions.size(); ++definition) {
      site.definitions[FoldName(definitions[definition].name)].push_back({source, definition});
    }
    const SourceMap& map = site.sources[source].map;
    for (std::size_t dialog = 0; dialog < map.dialogs.size(); ++dialog) {
      site.dialogs[map.dialogs[dialog].name].push_back({source, dialog});
    }
    for (std::size_t key = 0; key < map.keys.size(); ++key) {
      site.keys[map.keys[key].value].push_back({source, key});
      site.keyInDialog.emplace(std::make_tuple(source, map.keys[key].dialog, map.keys[key].value), key);
    }
  }
  return site;
}

std::string PageOf(std::string_view sourcePath) { return std::string(sourcePath) + ".html"; }

std::string RelativeHref(std::string_view fromPath, std::string_view toPath) {
  // The folders the two share, whole names only.
  std::size_t common = 0;
  for (std::size_t at = 0; at < fromPath.size() && at < toPath.size() && fromPath[at] == toPath[at]; ++at) {
    if (fromPath[at] == '/') common = at + 1;
  }
  std::string href;
  for (std::size_t at = common; at < fromPath.size(); ++at) {
    if (fromPath[at] == '/') href.append("../");
  }
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  for (const char c : toPath.substr(common)) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       std::string_view("-._~/").find(c) != std::string_view::npos;
    if (plain) {
      href.push_back(c);
    } else {
      href.push_back('%');
      href.push_back(kHex[byte >> 4]);
      href.push_back(kHex[byte & 0xF]);
    }
  }
  return href;
}

std::size_t LoadedSource(const Site& site, std::size_t from, std::string_view value) {
  return LoadedWithEnding(site, from, value, ".lsp");
}

std::size_t LoadedDialogFile(const Site& site, std::size_t from, std::string_view value) {
  return LoadedWithEnding(site, from, value, ".dcl");
}

std::string DialogId(std::string_view dialog) {
  std::string id = "dialog-";
  AppendIdPiece(id, dialog);
  return id;
}

std::string KeyId(std::string_view dialog, std::string_view key) {
  std::string id = "key-";
  AppendIdPiece(id, dialog);
  id.push_back('-');
  AppendIdPiece(id, key);
  return id;
}

std::string IsoDate(std::int64_t seconds) {
  using namespace std::chrono;
  const year_month_day date{floor<days>(sys_seconds{std::chrono::seconds{seconds}})};
  const int year = static_cast<int>(date.year());
  auto twoDigits = [](unsigned value) {
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
  };
  std::string text = year < 0 ? "-" : "";
  std::string digits = std::to_string(year < 0 ? -year : year);
  if (digits.size() < 4) text.append(4 - digits.size(), '0');
  text.append(digits).append("-").append(twoDigits(static_cast<unsigned>(date.month())));
  text.append("-").append(twoDigits(static_cast<unsigned>(date.day())));
  return text;
}

std::string_view PageCharset(const Site& site, std::size_t index) {
  const SiteSource& source = site.sources[index];
  if (source.fromUtf16 || IsValidUtf8(source.text)) return "utf-8";
  if (!site.charset.empty() && !IsUtf8Label(site.charset)) return site.charset;
  return {};
}

std::map<std::string, std::vector<UseAt>> UsesOfDefinedNames(const Site& site) {
  std::map<std::string, std::vector<UseAt>> uses;
  for (std::size_t source = 0; source < site.sources.size(); ++source) {
    const std::vector<Use>& all = site.sources[source].map.uses;
    for (std::size_t use = 0; use < all.size(); ++use) {
      std::string folded = FoldName(all[use].name);
      if (site.definitions.contains(folded)) uses[std::move(folded)].push_back({source, use});
    }
  }
  return uses;
}

std::map<std::pair<std::size_t, std::size_t>, std::vector<PlaceAt>> DialogOpeners(const Site& site) {
  std::map<std::pair<std::size_t, std::size_t>, std::vector<PlaceAt>> openers;
  for (std::size_t source = 0; source < site.sources.size(); ++source) {
    DialogFinder finder(site, source);
    for (const Link& link : site.sources[source].map.links) {
      if (link.kind != LinkKind::newDialog) continue;
      if (const auto at = finder.Dialog(link.value)) openers[{at->source, at->item}].push_back({source, link.line});
    }
  }
  return openers;
}

std::vector<TokenAnchor> AnchorsOf(const Site& site, std::size_t index) {
  const SiteSource& source = site.sources[index];
  const std::string page = PageOf(source.sitePath);
  std::vector<TokenAnchor> anchors;
  if (source.map.reading == Reading::dcl) anchors = DialogTargets(source.map);
  for (const Use& use : source.map.uses) {
    const auto defined = site.definitions.find(FoldName(use.name));
    if (defined == site.definitions.end()) continue;
    anchors.push_back({use.line, use.column, LineHref(site, page, defined->second.front()), {}});
  }
  DialogFinder finder(site, index);
  std::optional<DialogItemAt> open;  // the dialog the last new_dialog opened
  for (const Link& link : source.map.links) {
    std::string href;
    switch (link.kind) {
      case LinkKind::load:
      case LinkKind::loadDialog: {
        const std::size_t loaded = link.kind == LinkKind::load ? LoadedSource(site, index, link.value)
                                                               : LoadedDialogFile(site, index, link.value);
        if (loaded != site.sources.size()) href = RelativeHref(page, PageOf(site.sources[loaded].sitePath));
        break;
      }
      case LinkKind::newDialog:
        open = finder.Dialog(link.value);
        if (open) href = DialogHref(site, page, *open);
        break;
      case LinkKind::actionTile:
      case LinkKind::setTile:
      case LinkKind::getTile:
      case LinkKind::modeTile:
        if (const auto key = finder.Key(open, link.value)) href = KeyHref(site, page, *key);
        break;
    }
    if (!href.empty()) anchors.push_back({link.line, link.column, std::move(href), {}});
  }
  std::sort(anchors.begin(), anchors.end(), [](const TokenAnchor& a, const TokenAnchor& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return anchors;
}

std::vector<UndefinedCall> UndefinedCallLines(const Site& site, std::size_t index) {
  std::map<std::string, std::size_t> first;
  for (const Use& use : site.sources[index].map.uses) {
    if (use.kind != UseKind::call || use.builtIn) continue;
    std::string folded = FoldName(use.name);
    if (!site.definitions.contains(folded)) first.emplace(std::move(folded), use.line);
  }
  std::vector<UndefinedCall> calls;
  for (auto& [name, line] : first) calls.push_back({name, line});
  return calls;
}

std::vector<std::string> UndefinedCalls(const Site& site, std::size_t index) {
  std::vector<std::string> names;
  for (UndefinedCall& call : UndefinedCallLines(site, index)) names.push_back(std::move(call.name));
  return names;
}

std::string PageInputs(const Site& site, std::size_t index) {
  const SiteSource& source = site.sources[index];
  std::string inputs = source.sitePath;
  inputs.push_back('\n');
  const std::string_view path = source.path;
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
    inputs.append(FolderId(site.folders, std::string_view(source.path).substr(0, slash))).push_back('\n');
  }
  // The set an 8-bit page declares, and in which its names are decoded.
  inputs.append(site.charset).push_back('\n');
  for (const TokenAnchor& anchor : AnchorsOf(site, index)) {
    inputs.append(std::to_string(anchor.line)).push_back(':');
    inputs.append(std::to_string(anchor.column)).push_back(' ');
    inputs.append(anchor.href).push_back('\n');
  }
  // The header's names that the folder does not define.
  for (const UndefinedCall& call : UndefinedCallLines(site, index)) {
    inputs.append(call.name).push_back(' ');
    inputs.append(std::to_string(call.line)).push_back('\n');
  }
  return inputs;
}

std::string SourcePage(const Site& site, std::size_t index) {
  const SiteSource& source = site.sources[index];
  const std::string page = PageOf(source.sitePath);
  const std::vector<std::string>& folders = site.folders;
  const std::string indexHref = RelativeHref(page, kIndexPage);
  const std::string_view charset = PageCharset(site, index);

  std::string head;
  AppendHead(head, charset, TitleMarkup(source.path), RelativeHref(page, kStylesheetFile));
  head.append("<header class=\"lsp-site-header\">\n<nav><a href=\"");
  AppendEscaped(head, indexHref);
  head.append("\">Index</a>");
  // The path, each folder a link to its place in the index.
  std::size_t start = 0;
  for (std::size_t slash = source.path.find('/'); slash != std::string::npos;
       start = slash + 1, slash = source.path.find('/', start)) {
    head.append(" / <a href=\"");
    AppendEscaped(head, indexHref + "#" + FolderId(folders, std::string_view(source.path).substr(0, slash)));
    head.append("\">");
    AppendText(head, std::string_view(source.path).substr(start, slash - start));
    head.append("</a>");
  }
  head.append(" / <span>");
  AppendText(head, std::string_view(source.path).substr(start));
  head.append("</span></nav>\n<p>Source: <a href=\"");
  AppendEscaped(head, RelativeHref(page, source.sitePath));
  head.append("\" download>");
  AppendText(head, BaseNameOf(source.path));
  head.append("</a>, ");
  AppendSize(head, source.size);
  head.append(", modified ");
  AppendDate(head, source.modified);
  head.append("</p>\n");
  if (!source.map.dialogs.empty()) {
    head.append("<p>Dialogs:");
    std::set<std::string> shown;
    for (const Dialog& dialog : source.map.dialogs) {
      std::string id = DialogId(dialog.name);
      if (!shown.insert(id).second) continue;
      head.append(" <a href=\"#").append(id).append("\"><code>");
      AppendSourceText(head, site, source, dialog.name);
      head.append("</code></a>");
    }
    head.append("</p>\n");
  }
  const std::vector<UndefinedCall> undefined = UndefinedCallLines(site, index);
  if (!undefined.empty()) {
    head.append("<p class=\"lsp-undefined\">Not defined in this folder:");
    for (const UndefinedCall& call : undefined) {
      head.append(" <a href=\"#L").append(std::to_string(call.line)).append("\"><code>");
      AppendSourceText(head, site, source, call.name);
      head.append("</code></a>");
    }
    head.append("</p>\n");
  }
  head.append("</header>");

  ByteBuffer bytes;
  Output output;
  output.capture = &bytes;
  WriteLine(output, head);

  const std::vector<TokenAnchor> anchors = AnchorsOf(site, index);
  LinkedMarkupWriter writer(output, anchors);
  AutolispState lispState;
  DclState dclState;
  const bool dialogs = source.map.reading == Reading::dcl;
  SourceText text = MakeSourceText(source.text);
  output.line.append(BlockStartFor(Palette::automatic));
  for (std::size_t number = 1; HasMoreLines(text); ++number) {
    const std::string_view line = CutNextLine(text);
    AppendLineStart(output.line, "", number);
    writer.StartLine(number, line);
    if (dialogs) {
      LexDclLine(line, dclState, writer);
    } else {
      LexAutolispLine(line, lispState, writer);
    }
    writer.FinishLine();
    output.line.append("</span>");
    EndLine(output);
  }
  WriteLine(output, kBlockEnd);
  WriteLine(output, "</body>\n</html>");
  if (output.error != 0) throw std::bad_alloc();
  return std::string(bytes.view());
}

std::string IndexPage(const Site& site) {
  const std::vector<std::string>& folders = site.folders;
  const std::map<std::string, std::vector<UseAt>> uses = UsesOfDefinedNames(site);
  const std::map<std::pair<std::size_t, std::size_t>, std::vector<PlaceAt>> openers = DialogOpeners(site);
  std::string out;
  AppendHead(out, "utf-8", "Index", kStylesheetFile);
  out.append(
      "<header class=\"lsp-site-header\">\n<h1>Index</h1>\n"
      "<input type=\"search\" id=\"filter\" placeholder=\"Filter the definitions\" "
      "aria-label=\"Filter the definitions\">\n</header>\n<main>\n");

  // The tree: each folder's heading before its first file, its ancestors'
  // before it, then the files in path order.
  std::set<std::string_view> shown;
  auto depthOf = [](std::string_view folder) {
    return folder.empty() ? std::size_t{0} : static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '/')) + 1;
  };
  auto showFolder = [&](std::string_view folder) {
    if (!shown.insert(folder).second) return;
    out.append("<h2 class=\"lsp-folder ").append(LevelClass(depthOf(folder))).append("\" id=\"");
    out.append(FolderId(folders, folder)).append("\">");
    AppendText(out, folder.empty() ? std::string_view(".") : folder.substr(folder.rfind('/') + 1));
    out.append("/</h2>\n");
  };
  showFolder("");
  for (std::size_t index = 0; index < site.sources.size(); ++index) {
    const SiteSource& source = site.sources[index];
    const std::string_view folder = FolderOf(source.path);
    for (std::size_t slash = 0; (slash = source.path.find('/', slash)) != std::string::npos; ++slash) {
      showFolder(std::string_view(source.path).substr(0, slash));
    }
    const std::string level = LevelClass(depthOf(folder) + 1);
    const std::string page = PageOf(source.sitePath);
    if (!source.readable) {
      out.append("<p class=\"lsp-unreadable ").append(level).append("\">");
      AppendText(out, BaseNameOf(source.path));
      out.append(": skipped, ");
      AppendText(out, source.problem);
      out.append("</p>\n");
      continue;
    }
    out.append("<section class=\"lsp-file ").append(level).append("\">\n<h3><a href=\"");
    AppendEscaped(out, RelativeHref(kIndexPage, page));
    out.append("\">");
    AppendText(out, BaseNameOf(source.path));
    out.append("</a> <small>");
    AppendSize(out, source.size);
    out.append(", ");
    AppendDate(out, source.modified);
    out.append("</small></h3>\n");
    if (!source.map.dialogs.empty()) {
      out.append("<ul class=\"lsp-dialogs\">\n");
      for (const Dialog& dialog : source.map.dialogs) {
        out.append("<li data-filter=\"");
        AppendSourceText(out, site, source, dialog.name);
        out.append("\"><a href=\"");
        AppendEscaped(out, RelativeHref(kIndexPage, page) + "#" + DialogId(dialog.name));
        out.append("\"><code>");
        AppendSourceText(out, site, source, dialog.name);
        out.append("</code></a> <small>(dialog)</small>");
        const auto opened = openers.find({index, static_cast<std::size_t>(&dialog - source.map.dialogs.data())});
        AppendPlaces(out, site, "Opened from", "Not opened in this folder",
                     opened == openers.end() ? std::vector<PlaceAt>{} : opened->second);
        out.append("</li>\n");
      }
      out.append("</ul>\n");
    }

    // Commands first, then the other functions, each in the order of the text.
    std::vector<std::size_t> order;
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t d = 0; d < source.map.definitions.size(); ++d) {
        if (source.map.definitions[d].command == (pass == 0)) order.push_back(d);
      }
    }
    if (!order.empty()) out.append("<ul class=\"lsp-definitions\">\n");
    for (const std::size_t d : order) {
      const Definition& definition = source.map.definitions[d];
      const std::string folded = FoldName(definition.name);
      out.append("<li data-filter=\"");
      AppendSourceText(out, site, source, definition.name);
      out.append(" ");
      AppendSourceText(out, site, source, definition.description);
      out.append("\"><a href=\"");
      AppendEscaped(out, RelativeHref(kIndexPage, page) + "#L" + std::to_string(definition.line));
      out.append("\"><code>");
      AppendSourceText(out, site, source, definition.name);
      out.append("</code></a>");
      if (definition.command) out.append(" <small>(command)</small>");
      const std::size_t times = site.definitions.at(folded).size();
      if (times > 1) {
        out.append(" <small>(<a href=\"#defined-twice\">defined ").append(std::to_string(times)).append(" times</a>)</small>");
      }
      if (!definition.description.empty()) {
        out.append(" <span class=\"lsp-description\">");
        AppendSourceText(out, site, source, definition.description);
        out.append("</span>");
      }
      // Where it is called from: the calls and references of its name. A
      // command the user types needs no caller.
      const auto called = uses.find(folded);
      if (called == uses.end() && definition.command) {
        out.append("</li>\n");
        continue;
      }
      std::vector<PlaceAt> places;
      if (called != uses.end()) {
        for (const UseAt& use : called->second) {
          places.push_back({use.source, site.sources[use.source].map.uses[use.use].line});
        }
      }
      AppendPlaces(out, site, "Called from", "Not called in this folder", places);
      out.append("</li>\n");
    }
    if (!order.empty()) out.append("</ul>\n");
    const std::vector<UndefinedCall> undefined = UndefinedCallLines(site, index);
    if (!undefined.empty()) {
      out.append("<p class=\"lsp-undefined\">Not defined in this folder:");
      for (const UndefinedCall& call : undefined) {
        out.append(" <a href=\"");
        AppendEscaped(out, RelativeHref(kIndexPage, page) + "#L" + std::to_string(call.line));
        out.append("\"><code>");
        AppendSourceText(out, site, source, call.name);
        out.append("</code></a>");
      }
      out.append("</p>\n");
    }
    out.append("</section>\n");
  }

  // Names defined more than once: calls link to the first.
  out.append("<section id=\"defined-twice\">\n<h2>Defined more than once</h2>\n<ul>\n");
  for (const auto& [name, places] : site.definitions) {
    if (places.size() < 2) continue;
    out.append("<li><code>");
    AppendSourceText(out, site, site.sources[places.front().source], name);
    out.append("</code>:");
    for (const DefinitionAt& at : places) {
      out.append(" <a href=\"");
      AppendEscaped(out, LineHref(site, kIndexPage, at));
      out.append("\">");
      AppendText(out, site.sources[at.source].path);
      out.append(":").append(std::to_string(site.sources[at.source].map.definitions[at.definition].line));
      out.append("</a>");
    }
    out.append("</li>\n");
  }
  out.append("</ul>\n</section>\n");

  // Site-wide: each name called and defined nowhere, with the first call
  // in each file that calls it.
  std::map<std::string, std::vector<UndefinedCallAt>> undefined;
  for (std::size_t index = 0; index < site.sources.size(); ++index) {
    for (UndefinedCall& call : UndefinedCallLines(site, index)) {
      undefined[std::move(call.name)].push_back({index, call.line});
    }
  }
  out.append("<section id=\"not-defined\">\n<h2>Not defined in this folder</h2>\n<ul>\n");
  for (const auto& [name, callers] : undefined) {
    out.append("<li><code>");
    AppendSourceText(out, site, site.sources[callers.front().source], name);
    out.append("</code>:");
    for (const UndefinedCallAt& caller : callers) {
      out.append(" ");
      AppendLineLink(out, site, kIndexPage, caller.source, caller.line);
    }
    out.append("</li>\n");
  }
  out.append("</ul>\n</section>\n</main>\n");
  out.append(kFilterScript);
  out.append("\n</body>\n</html>\n");
  return out;
}

std::string SiteStylesheet() {
  std::string sheet(kStylesheet);
  if (!sheet.ends_with('\n')) sheet.push_back('\n');
  sheet.append(kSiteRules);
  return sheet;
}

}  // namespace lspcolor::site
