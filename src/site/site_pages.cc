#include "site/site_pages.h"

#include <algorithm>
#include <set>
#include <utility>

#include "text/byte_buffer.h"
#include "text/charset.h"
#include "convert/class_lines.h"
#include "text/output.h"
#include "convert/page_frame.h"
#include "text/source_text.h"
#include "highlight/entities.h"
#include "lexers/autolisp_lexer.h"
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

bool EndsWithLsp(std::string_view name) { return name.size() >= 4 && FoldName(name.substr(name.size() - 4)) == ".lsp"; }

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
  const std::string page = PageOf(target.path);
  std::string href = page == fromPage ? std::string{} : RelativeHref(fromPage, page);
  href.append("#L").append(std::to_string(target.map.definitions[at.definition].line));
  return href;
}

void AppendSize(std::string& out, std::uint64_t size) {
  out.append(std::to_string(size)).append(size == 1 ? " byte" : " bytes");
}

void AppendHead(std::string& out, std::string_view charset, std::string_view title, std::string_view stylesheet) {
  out.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n");
  if (!charset.empty()) out.append("<meta charset=\"").append(charset).append("\">\n");
  out.append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  AppendText(out, title);
  out.append("</title>\n<link rel=\"stylesheet\" href=\"");
  AppendEscaped(out, stylesheet);
  out.append("\">\n</head>\n<body class=\"lspcolor lsp-site\">\n");
}

}  // namespace

Site MakeSite(std::vector<SiteSource> sources) {
  Site site;
  site.sources = std::move(sources);
  std::sort(site.sources.begin(), site.sources.end(),
            [](const SiteSource& a, const SiteSource& b) { return a.path < b.path; });
  site.folders = FoldersOf(site.sources);
  for (std::size_t source = 0; source < site.sources.size(); ++source) {
    if (site.sources[source].readable) site.byName[FoldName(BaseNameOf(site.sources[source].path))].push_back(source);
  }
  for (std::size_t source = 0; source < site.sources.size(); ++source) {
    const std::vector<Definition>& definitions = site.sources[source].map.definitions;
    for (std::size_t definition = 0; definition < definitions.size(); ++definition) {
      site.definitions[FoldName(definitions[definition].name)].push_back({source, definition});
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
  std::string wanted = FoldName(BaseNameOf(value));
  if (!EndsWithLsp(wanted)) wanted.append(".lsp");
  const auto named = site.byName.find(wanted);
  if (named == site.byName.end()) return site.sources.size();
  const std::string_view folder = FolderOf(site.sources[from].path);
  for (const std::size_t source : named->second) {
    if (FolderOf(site.sources[source].path) == folder) return source;
  }
  return named->second.front();
}

std::vector<TokenAnchor> AnchorsOf(const Site& site, std::size_t index) {
  const SiteSource& source = site.sources[index];
  const std::string page = PageOf(source.path);
  std::vector<TokenAnchor> anchors;
  for (const Use& use : source.map.uses) {
    const auto defined = site.definitions.find(FoldName(use.name));
    if (defined == site.definitions.end()) continue;
    anchors.push_back({use.line, use.column, LineHref(site, page, defined->second.front())});
  }
  for (const Link& link : source.map.links) {
    if (link.kind != LinkKind::load) continue;
    const std::size_t loaded = LoadedSource(site, index, link.value);
    if (loaded == site.sources.size()) continue;
    anchors.push_back({link.line, link.column, RelativeHref(page, PageOf(site.sources[loaded].path))});
  }
  std::sort(anchors.begin(), anchors.end(), [](const TokenAnchor& a, const TokenAnchor& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return anchors;
}

std::vector<std::string> UndefinedCalls(const Site& site, std::size_t index) {
  std::set<std::string> names;
  for (const Use& use : site.sources[index].map.uses) {
    if (use.kind != UseKind::call || use.builtIn) continue;
    std::string folded = FoldName(use.name);
    if (!site.definitions.contains(folded)) names.insert(std::move(folded));
  }
  return {names.begin(), names.end()};
}

std::string SourcePage(const Site& site, std::size_t index) {
  const SiteSource& source = site.sources[index];
  const std::string page = PageOf(source.path);
  const std::vector<std::string>& folders = site.folders;
  const std::string indexHref = RelativeHref(page, kIndexPage);
  const std::string_view charset = source.fromUtf16 ? "utf-8"sv : DeclaredCharset(kCharsetAuto, source.text);

  std::string head;
  AppendHead(head, charset, source.path, RelativeHref(page, kStylesheetFile));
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
  AppendEscaped(head, RelativeHref(page, source.path));
  head.append("\" download>");
  AppendText(head, BaseNameOf(source.path));
  head.append("</a>, ");
  AppendSize(head, source.size);
  head.append("</p>\n</header>");

  ByteBuffer bytes;
  Output output;
  output.capture = &bytes;
  WriteLine(output, head);

  const std::vector<TokenAnchor> anchors = AnchorsOf(site, index);
  LinkedMarkupWriter writer(output, anchors);
  AutolispState state;
  SourceText text = MakeSourceText(source.text);
  output.line.append(BlockStartFor(Palette::automatic));
  for (std::size_t number = 1; HasMoreLines(text); ++number) {
    const std::string_view line = CutNextLine(text);
    AppendLineStart(output.line, "", number);
    writer.StartLine(number, line);
    LexAutolispLine(line, state, writer);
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
    const std::string page = PageOf(source.path);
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
    out.append("</small></h3>\n");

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
      out.append("<li data-filter=\"");
      AppendText(out, definition.name);
      out.append(" ");
      AppendText(out, definition.description);
      out.append("\"><a href=\"");
      AppendEscaped(out, RelativeHref(kIndexPage, page) + "#L" + std::to_string(definition.line));
      out.append("\"><code>");
      AppendText(out, definition.name);
      out.append("</code></a>");
      if (definition.command) out.append(" <small>(command)</small>");
      if (!definition.description.empty()) {
        out.append(" <span class=\"lsp-description\">");
        AppendText(out, definition.description);
        out.append("</span>");
      }
      out.append("</li>\n");
    }
    if (!order.empty()) out.append("</ul>\n");
    const std::vector<std::string> undefined = UndefinedCalls(site, index);
    if (!undefined.empty()) {
      out.append("<p class=\"lsp-undefined\">Not defined in this folder:");
      for (const std::string& name : undefined) {
        out.append(" <code>");
        AppendText(out, name);
        out.append("</code>");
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
    AppendText(out, name);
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

  // Site-wide: each name called and defined nowhere, with the files that call it.
  std::map<std::string, std::vector<std::size_t>> undefined;
  for (std::size_t index = 0; index < site.sources.size(); ++index) {
    for (std::string& name : UndefinedCalls(site, index)) undefined[std::move(name)].push_back(index);
  }
  out.append("<section id=\"not-defined\">\n<h2>Not defined in this folder</h2>\n<ul>\n");
  for (const auto& [name, callers] : undefined) {
    out.append("<li><code>");
    AppendText(out, name);
    out.append("</code>:");
    for (const std::size_t caller : callers) {
      out.append(" <a href=\"");
      AppendEscaped(out, RelativeHref(kIndexPage, PageOf(site.sources[caller].path)));
      out.append("\">");
      AppendText(out, site.sources[caller].path);
      out.append("</a>");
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
