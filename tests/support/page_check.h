// An independent reading of a page: what a browser would show as text, and
// whether the markup is only what the highlighter may write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lspcolor::testing {

/// The lines a page must show for `fileBytes`: the text up to its first
/// NUL and before the first end-of-file mark (0x1A) that only line ends
/// and further marks follow, split at line feeds, a CR right before a line feed dropped, and the
/// bytes after the last line feed as one more line when there are any.
std::vector<std::string> ExpectedLines(std::string_view fileBytes);

/// The text of one highlighted line with its tags removed and its entities
/// decoded. Sets `problem` (and returns what it had so far) when the line
/// holds a tag the highlighter never writes, a raw "<", ">" or double quote,
/// or an "&" that starts no entity.
std::string UnmarkLine(std::string_view html, std::string& problem);

/// How a browser shows a byte of a highlighted line: the colour of the
/// innermost FONT around it ("" for none, else such as "#0000FF") and
/// whether it is bold.
struct ShownByte {
  std::string color;
  bool bold = false;
  bool operator==(const ShownByte&) const = default;
};

/// The fonts and bold tags open at a point of the lines, innermost last:
/// markup stays open over a line end.
struct OpenMarkup {
  std::vector<std::string> fonts;
  int bold = 0;
};

/// How each byte of one highlighted line (as UnmarkLine reads it) is
/// shown, given the markup open before it; leaves `open` as after it. Only
/// for lines UnmarkLine takes without a problem.
std::vector<ShownByte> ShowLine(std::string_view html, OpenMarkup& open);

/// Splits a page (as written, "\n" line ends) into its lines.
std::vector<std::string_view> PageLines(std::string_view page);

/// Checks a whole page against the file it came from: 13 prologue lines
/// with the escaped title, one line per source line that unmarks to it, the
/// 3 epilogue lines. Returns an empty string, or what is wrong.
std::string CheckPage(std::string_view page, std::string_view fileBytes, std::string_view sourceFile);

}  // namespace lspcolor::testing
