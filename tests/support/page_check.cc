#include "support/page_check.h"

#include <array>

namespace lspcolor::testing {
namespace {

constexpr std::array<std::string_view, 10> kHighlighterTags = {
    "<FONT COLOR=\"#0000FF\">", "<FONT COLOR=\"#FF0000\">", "<FONT COLOR=\"#008000\">",
    "<FONT COLOR=\"#800080\">", "<FONT COLOR=\"#800000\">", "</FONT>",
    "<B>", "</B>", "<I>", "</I>",
};

constexpr std::array<std::pair<std::string_view, char>, 4> kEntities = {{
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'},
}};

std::string EscapedName(std::string_view name) {
  std::string out;
  for (char c : name) {
    // A NUL, which a page never holds raw, stands as U+FFFD's reference.
    if (c == '\0') {
      out.append("&#xFFFD;");
      continue;
    }
    bool replaced = false;
    for (auto& [entity, byte] : kEntities) {
      if (c == byte) {
        out.append(entity);
        replaced = true;
      }
    }
    if (!replaced) out.push_back(c);
  }
  return out;
}

}  // namespace

namespace {

// True when `rest` holds only LF, CR LF and the end-of-file mark.
bool OnlyLineEndsAndMarks(std::string_view rest) {
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n') continue;
    if (rest[i] != '\n' && rest[i] != '\x1A') return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> ExpectedLines(std::string_view fileBytes) {
  std::string_view text = fileBytes.substr(0, fileBytes.find('\0'));
  for (std::size_t mark = text.find('\x1A'); mark != std::string_view::npos; mark = text.find('\x1A', mark + 1)) {
    if (OnlyLineEndsAndMarks(text.substr(mark + 1))) {
      text = text.substr(0, mark);
      break;
    }
  }
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t lineFeed = text.find('\n');
    std::string_view line = text.substr(0, lineFeed);
    if (lineFeed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    text = lineFeed == std::string_view::npos ? std::string_view() : text.substr(lineFeed + 1);
  }
  return lines;
}

std::string UnmarkLine(std::string_view html, std::string& problem) {
  std::string text;
  std::size_t i = 0;
  while (i < html.size()) {
    std::string_view rest = html.substr(i);
    char c = html[i];
    if (c == '<') {
      bool known = false;
      for (std::string_view tag : kHighlighterTags) {
        if (rest.starts_with(tag)) {
          i += tag.size();
          known = true;
          break;
        }
      }
      if (!known) {
        problem = "unexpected tag or raw '<' at column " + std::to_string(i);
        return text;
      }
    } else if (c == '&') {
      bool known = false;
      for (auto& [entity, byte] : kEntities) {
        if (rest.starts_with(entity)) {
          text.push_back(byte);
          i += entity.size();
          known = true;
          break;
        }
      }
      if (!known) {
        problem = "raw '&' at column " + std::to_string(i);
        return text;
      }
    } else if (c == '>' || c == '"') {
      problem = std::string("raw '") + c + "' at column " + std::to_string(i);
      return text;
    } else {
      text.push_back(c);
      ++i;
    }
  }
  return text;
}

std::vector<ShownByte> ShowLine(std::string_view html, OpenMarkup& open) {
  std::vector<ShownByte> shown;
  for (std::size_t i = 0; i < html.size();) {
    const std::string_view rest = html.substr(i);
    if (rest.starts_with("<")) {
      const std::size_t end = rest.find('>') + 1;
      const std::string_view tag = rest.substr(0, end);
      if (tag.starts_with("<FONT COLOR=\"")) {
        open.fonts.emplace_back(tag.substr(13, tag.size() - 15));
      } else if (tag == "</FONT>" && !open.fonts.empty()) {
        open.fonts.pop_back();
      } else if (tag == "<B>") {
        ++open.bold;
      } else if (tag == "</B>") {
        --open.bold;
      }
      i += end;
      continue;
    }
    i += rest.starts_with("&") ? rest.find(';') + 1 : 1;
    shown.push_back({open.fonts.empty() ? "" : open.fonts.back(), open.bold > 0});
  }
  return shown;
}

std::vector<std::string_view> PageLines(std::string_view page) {
  std::vector<std::string_view> lines;
  while (!page.empty()) {
    std::size_t lineFeed = page.find('\n');
    lines.push_back(page.substr(0, lineFeed));
    if (lineFeed == std::string_view::npos) break;
    page.remove_prefix(lineFeed + 1);
  }
  return lines;
}

std::string CheckPage(std::string_view page, std::string_view fileBytes, std::string_view sourceFile) {
  if (!page.ends_with('\n')) return "the page does not end with a line end";
  std::vector<std::string_view> lines = PageLines(page);
  std::vector<std::string> expected = ExpectedLines(fileBytes);
  if (lines.size() != 13 + expected.size() + 3) {
    return "page has " + std::to_string(lines.size()) + " lines, expected " +
           std::to_string(13 + expected.size() + 3);
  }
  const std::string name = EscapedName(sourceFile);
  if (lines[0] != "<HTML>" || lines[2] != "<TITLE>" + name + "</TITLE>" ||
      lines[5] != "<CENTER><H1>" + name + "</H1></CENTER>" || lines[12] != "<PRE>") {
    return "prologue differs";
  }
  for (std::size_t n = 0; n < expected.size(); ++n) {
    std::string problem;
    std::string shown = UnmarkLine(lines[13 + n], problem);
    if (!problem.empty()) return "source line " + std::to_string(n + 1) + ": " + problem;
    if (shown != expected[n]) return "source line " + std::to_string(n + 1) + " does not read back";
  }
  std::size_t end = lines.size();
  if (lines[end - 3] != "</PRE>" || lines[end - 2] != "</BODY>" || lines[end - 1] != "</HTML>") {
    return "epilogue differs";
  }
  return "";
}

}  // namespace lspcolor::testing
