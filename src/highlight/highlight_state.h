// What the highlighter carries from one byte, and one line, to the next.
#pragma once

#include <cstddef>
#include <string_view>

namespace lspcolor {

/// The highlighter's state. One lives for the whole run and is never reset:
/// an unclosed string goes on in the next line, and number markup stays open
/// over a line end that came in the middle of a word.
struct HighlightState {
  bool inString = false;
  bool inComment = false;
  bool commentOpen = false;  // comment markup open; always equal to inComment
  bool inNumber = false;     // number markup open
  bool escaped = false;      // the quote being handled is escaped
  bool stringOpening = false;
  bool inWord = false;       // on exactly when `word` is not empty
  // The word being collected: a view into the current line (a word never
  // spans two lines), so a long word costs no copy.
  std::string_view word;
  // The setting: ";|" opens a comment that runs to the next "|;", over line
  // ends. Set before the first line, never changed.
  bool blockComments = false;
  bool inBlockComment = false;  // in such a comment: each line's markup opened anew
  // The first position of the current line where the "|" of a closing "|;"
  // may stand: past the opening ";|" on its own line, 0 on later lines.
  std::size_t blockCloseFrom = 0;
};

}  // namespace lspcolor
