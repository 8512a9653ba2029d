// Turns one source line into the text of one output line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "highlight/keywords.h"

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
};

/// Every byte falls in exactly one class, by its value alone.
enum class CharClass : unsigned char { WordChar, Digit, Operator, Quote, Hash, Semicolon, Other };

/// The class of byte `c`.
CharClass ClassOf(char c);

/// Appends the highlighted text of `line` (one source line without its line
/// end; no NUL) to `out`, reading and updating `state`. Markup still open at
/// the end of the line (a string, number markup) is left open.
///
/// The result is exactly that of HighlightCharacter for every position in
/// turn followed by FinishLine; runs of bytes that would only be copied are
/// copied in one step.
void HighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords,
                   std::string& out);

/// The most HighlightLinePart adds to `out` beyond `enough`.
inline constexpr std::size_t kMostPastEnough = 12 * 1024 + 256;

/// HighlightLine in parts, so that a long line can be written out in blocks:
/// highlights `line` from `position` on into `out` and returns where it
/// stopped, which is the end of the line or, once `out` holds at least
/// `enough` bytes, an earlier position to go on from. Each call adds at
/// most kMostPastEnough bytes beyond `enough`. Parts from 0 to the end of the
/// line, followed by FinishLine, give the bytes of one HighlightLine call,
/// however `out` was emptied between them.
std::size_t HighlightLinePart(std::string_view line, std::size_t position, HighlightState& state,
                              const KeywordTable& keywords, std::string& out, std::size_t enough);

/// One step of the machine: the number check, then the handler of the class
/// of the byte at `position` of `line`.
void HighlightCharacter(std::string_view line, std::size_t position, HighlightState& state,
                        const KeywordTable& keywords, std::string& out);

/// At least the bytes of the highlighted lines of `text` (a whole text,
/// without NUL), their line ends included, however they are cut and
/// whatever state they start from: each byte counts for the most markup
/// it can cause (so a text of bytes that are only copied, such as 0xFF,
/// meets it exactly). For a caller that must have all the memory before
/// it starts.
std::uint64_t LinesSizeBound(std::string_view text);

/// The line-end steps: closes number markup (unless a word is open), flushes
/// the word, closes a comment.
void FinishLine(HighlightState& state, const KeywordTable& keywords, std::string& out);

}  // namespace lspcolor
