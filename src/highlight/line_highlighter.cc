#include "highlight/line_highlighter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "highlight/entities.h"
#include "highlight/palette.h"
#include "highlight/word_scan.h"

namespace lspcolor {
namespace {

constexpr std::array<CharClass, 256> MakeClassTable() {
  std::array<CharClass, 256> table{};
  table.fill(CharClass::Other);
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = CharClass::WordChar;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = CharClass::WordChar;
  table['_'] = CharClass::WordChar;
  for (int c = '0'; c <= '9'; ++c) table[c] = CharClass::Digit;
  for (unsigned char c : std::string_view("&()*+-<=>^")) table[c] = CharClass::Operator;
  table['"'] = CharClass::Quote;
  table['#'] = CharClass::Hash;
  table[';'] = CharClass::Semicolon;
  return table;
}

// Characters that keep number markup open: hex digits and "x"/"X".
constexpr std::array<bool, 256> MakeNumberTailTable() {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("0123456789ABCDEFabcdefxX")) table[c] = true;
  return table;
}

constexpr std::array<CharClass, 256> kClassOf = MakeClassTable();
constexpr std::array<bool, 256> kKeepsNumberOpen = MakeNumberTailTable();

constexpr Fragment kNumberOpen = OpenFont(ColorPurple);
constexpr Fragment kOperatorOpen = OpenFont(ColorMaroon);
constexpr Fragment kStringOpen = OpenFont(ColorRed);
constexpr Fragment kStringOpenQuote = Fragment{}.Append(kStringOpen).Append(EntityFor('"'));
constexpr Fragment kFontClose = Fragment{}.Append(CloseFont());
constexpr Fragment kCommentOpen = Fragment{}.Append(OpenFont(ColorGreen)).Append("<I>");
constexpr Fragment kCommentClose = Fragment{}.Append("</I>").Append(CloseFont());
constexpr Fragment kHashMarkup =
    Fragment{}.Append(OpenFont(ColorBlue)).Append("<B>#</B>").Append(CloseFont());

// The whole markup of each operator byte in code, so that an operator costs
// one append.
constexpr std::array<Fragment, 256> MakeOperatorMarkup() {
  std::array<Fragment, 256> markup{};
  for (int c = 0; c < 256; ++c) {
    if (kClassOf[c] != CharClass::Operator) continue;
    const char byte = static_cast<char>(c);
    const std::string_view entity = EntityFor(byte);
    markup[c].Append(kOperatorOpen).Append(entity.empty() ? std::string_view(&byte, 1) : entity).Append(CloseFont());
  }
  return markup;
}
constexpr std::array<Fragment, 256> kOperatorMarkup = MakeOperatorMarkup();

struct LineCursor {
  std::string_view line;
  std::size_t position;
};

// Input bytes that one run step takes at most, so that no single step adds
// more than kMostPerStep to `out` (a string or comment run escapes each
// byte into at most six).
constexpr std::size_t kLongestRun = 2 * 1024;

// A word this long is far past every keyword: see SpillLongWord.
constexpr std::size_t kSpillWordAt = 4 * 1024;

void FlushPendingWord(HighlightState& state, const KeywordTable& keywords, std::string& out) {
  if (state.inWord) FlushWord(state.word, state.inWord, keywords, out);
}

bool InCode(const HighlightState& state) { return !state.inComment && !state.inString; }

// The word's bytes stand side by side in the line, so taking one more byte
// only lengthens the view.
void ExtendWord(LineCursor at, HighlightState& state, std::size_t count = 1) {
  if (state.word.empty()) {
    state.word = at.line.substr(at.position, count);
  } else {
    state.word = {state.word.data(), state.word.size() + count};
  }
  state.inWord = true;
}

// A word longer than every keyword is written as it is, so all but its last
// longestEntry + 1 bytes can go out at once: nothing else is written while a
// word is collected, and what stays pending is still too long to be a
// keyword. A huge word thus never has to be held until its end.
void SpillLongWord(HighlightState& state, const KeywordTable& keywords, std::string& out) {
  if (state.word.size() < kSpillWordAt) return;
  const std::size_t spilled = state.word.size() - (keywords.longestEntry + 1);
  out.append(state.word.substr(0, spilled));
  state.word.remove_prefix(spilled);
}

void HandleWordChar(LineCursor at, HighlightState& state, std::string& out) {
  if (InCode(state)) {
    ExtendWord(at, state);
  } else {
    out.push_back(at.line[at.position]);
  }
}

void HandleDigit(LineCursor at, HighlightState& state, std::string& out) {
  if (!state.inNumber && InCode(state) && !state.inWord) {
    out.append(kNumberOpen.view());
    state.inNumber = true;
  }
  if (state.inWord) {
    ExtendWord(at, state);
  } else {
    out.push_back(at.line[at.position]);
  }
}

void HandleOperator(char c, HighlightState& state, const KeywordTable& keywords, std::string& out) {
  FlushPendingWord(state, keywords, out);
  if (InCode(state)) {
    out.append(kOperatorMarkup[static_cast<unsigned char>(c)].view());
    return;
  }
  std::string_view entity = EntityFor(c);
  if (entity.empty()) {
    out.push_back(c);
  } else {
    out.append(entity);
  }
}

void HandleSemicolon(LineCursor at, HighlightState& state, const KeywordTable& keywords,
                     std::string& out) {
  FlushPendingWord(state, keywords, out);
  // A semicolon that ends its line starts no comment.
  if (InCode(state) && at.position + 1 < at.line.size()) {
    state.inComment = true;
    state.commentOpen = true;
    out.append(kCommentOpen.view());
  }
  out.push_back(';');
}

// Only the two bytes before a quote count: one backslash escapes it, a
// backslash that is itself preceded by one does not.
bool IsEscapedQuote(LineCursor at) {
  if (at.position == 0 || at.line[at.position - 1] != '\\') return false;
  return at.position < 2 || at.line[at.position - 2] != '\\';
}

void HandleQuote(LineCursor at, HighlightState& state, const KeywordTable& keywords, std::string& out) {
  FlushPendingWord(state, keywords, out);
  state.escaped = IsEscapedQuote(at);
  if (InCode(state) && !state.escaped) {
    out.append(kStringOpen.view());
    state.stringOpening = true;
  }
  out.append(EntityFor('"'));
  if (!state.inComment && state.inString && !state.escaped) {
    out.append(CloseFont());
    state.inString = false;
  }
  if (state.stringOpening) {
    state.stringOpening = false;
    state.inString = true;
  }
}

void HandleHash(HighlightState& state, const KeywordTable& keywords, std::string& out) {
  FlushPendingWord(state, keywords, out);
  if (InCode(state)) {
    out.append(kHashMarkup.view());
  } else {
    out.push_back('#');
  }
}

void HandleOther(char c, HighlightState& state, const KeywordTable& keywords, std::string& out) {
  FlushPendingWord(state, keywords, out);
  out.push_back(c);
}

// The end of the run of decimal digits at `from` in `text`.
std::size_t DigitsEnd(std::string_view text, std::size_t from) {
  while (from < text.size() && kClassOf[static_cast<unsigned char>(text[from])] == CharClass::Digit) ++from;
  return from;
}

// The end of the word at `from` in `text`, all of which may be read.
std::size_t WordEnd(std::string_view text, std::size_t from) {
  const char* const start = text.data();
  return static_cast<std::size_t>(FindWordEnd(start, start + from, start + text.size()) - start);
}

// Markup built in a local block and handed to `out` in one append: a
// fragment then costs one copy of a fixed size (its whole array; what lies
// past its end is overwritten by what follows) instead of a string append.
struct MarkupChunk {
  static constexpr std::size_t kRoom = 4 * 1024;
  std::array<char, kRoom + Fragment::kCapacity> bytes;
  std::size_t used = 0;
};

[[gnu::noinline]] void Flush(MarkupChunk& chunk, std::string& out) {
  out.append(chunk.bytes.data(), chunk.used);
  chunk.used = 0;
}

[[gnu::always_inline]] inline void Put(MarkupChunk& chunk, const Fragment& fragment, std::string& out) {
  if (chunk.used > MarkupChunk::kRoom) Flush(chunk, out);
  std::memcpy(chunk.bytes.data() + chunk.used, fragment.bytes.data(), Fragment::kCapacity);
  chunk.used += fragment.size;
}

void Put(MarkupChunk& chunk, std::string_view text, std::string& out) {
  if (text.size() > chunk.bytes.size() - chunk.used) {
    Flush(chunk, out);
    if (text.size() > chunk.bytes.size()) {
      out.append(text);
      return;
    }
  }
  std::memcpy(chunk.bytes.data() + chunk.used, text.data(), text.size());
  chunk.used += text.size();
}

// A text taken from the line, copied as a fixed 16 bytes when it is that
// short and the line goes on that far (what lies past its end is
// overwritten by what follows, as with fragments): no call to memcpy for
// the blanks and names that most of code is made of.
// Inline, since it runs for nearly every token; the rare cases go through
// Put.
[[gnu::always_inline]] inline void PutFromLine(MarkupChunk& chunk, std::string_view text, std::string_view line,
                                               std::string& out) {
  constexpr std::size_t kShort = 16;
  if (text.size() <= kShort && chunk.used <= MarkupChunk::kRoom) {
    char* const to = chunk.bytes.data() + chunk.used;
    const char* const from = text.data();
    const std::size_t n = text.size();
    if (static_cast<std::size_t>(line.data() + line.size() - from) >= kShort) {
      std::memcpy(to, from, kShort);
    } else if (n >= 8) {
      // Near the line end: two moves that overlap, reading only the text.
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
    chunk.used += n;
    return;
  }
  Put(chunk, text, out);
}

// Most words, numbers, strings and operators are followed by one blank:
// taken with them, it costs no trip through the class switch. Returns the
// position after the blank, if there is one at `position` (at most the end
// of `window`).
std::size_t TakeBlank(std::string_view window, std::size_t position, MarkupChunk& chunk, std::string& out) {
  if (position == window.size() || window[position] != ' ') return position;
  if (chunk.used > MarkupChunk::kRoom) Flush(chunk, out);
  chunk.bytes[chunk.used++] = ' ';
  return position + 1;
}

// The most a byte of a string or comment expands to: "&quot;".
constexpr std::size_t kWidestEscape = 6;

// Output that one run step may add at most, however its input expands: a
// whole window escaped. The code loop stops well before (at
// kLongestRun * 4 plus one token of at most a window and two fragments),
// and so does a spilled word (kSpillWordAt plus a window).
constexpr std::size_t kMostPerStep = kWidestEscape * kLongestRun;
static_assert(kMostPerStep + 256 <= kMostPastEnough, "a step of HighlightLinePart must stay in its bound");

// The four entities as fragments, by the byte they stand for.
constexpr std::array<Fragment, 256> MakeEntityMarkup() {
  std::array<Fragment, 256> markup{};
  for (char c : {'&', '<', '>', '"'}) markup[static_cast<unsigned char>(c)].Append(EntityFor(c));
  return markup;
}
constexpr std::array<Fragment, 256> kEntityMarkup = MakeEntityMarkup();
constexpr Fragment kStringCloseQuote = Fragment{}.Append(EntityFor('"')).Append(CloseFont());

// The rest of a string, from `position` (after its opening quote) to the
// end of `window`: the reserved bytes escaped, escaped quotes kept inside,
// and the first quote that is not escaped closing the string markup.
// Returns where it stopped; `state.inString` says whether the string goes
// on.
std::size_t TakeStringRun(std::string_view line, std::string_view window, std::size_t position,
                          HighlightState& state, MarkupChunk& chunk, std::string& out) {
  const char* const base = window.data();
  const char* const end = base + window.size();
  for (const char* at = base + position; at < end;) {
    const char* const reserved = FindReserved(line.data(), at, end);
    PutFromLine(chunk, {at, static_cast<std::size_t>(reserved - at)}, line, out);
    if (reserved == end) break;
    at = reserved + 1;
    if (*reserved == '"') {
      const std::size_t quoteAt = static_cast<std::size_t>(reserved - base);
      state.escaped = IsEscapedQuote({line, quoteAt});
      if (!state.escaped) {
        Put(chunk, kStringCloseQuote, out);
        state.inString = false;
        return quoteAt + 1;
      }
    }
    Put(chunk, kEntityMarkup[static_cast<unsigned char>(*reserved)], out);
  }
  return window.size();
}

// Code outside words and numbers, in one loop: blanks and other plain
// bytes, operators and hash signs each as one fragment, whole words flushed
// as they end, numbers that close at once, whole strings and comments.
// Stops at the end of `window`, at a number that may go on into a word (the
// per-character rules handle it), before a string or comment whose escaping
// could take the step past kMostPerStep, or once it has added
// kLongestRun * 4 bytes of markup (a "#" becomes 37 bytes). A word that
// runs to the end of the window stays pending, since it may go on; so does
// a string, and a comment goes on to its line end.
std::size_t TakeCodeRun(std::string_view line, std::string_view window, std::size_t position,
                        HighlightState& state, const KeywordTable& keywords, std::string& out) {
  MarkupChunk chunk;
  const std::size_t start = out.size();
  const std::size_t full = start + kLongestRun * 4;
  // Whether escaping all the rest of the window keeps this step in bounds.
  auto roomToEscapeRest = [&] {
    return out.size() + chunk.used - start + kWidestEscape * (window.size() - position) <= kMostPerStep;
  };
  while (position < window.size() && out.size() + chunk.used < full) {
    const auto c = static_cast<unsigned char>(window[position]);
    const CharClass cls = kClassOf[c];
    // Parentheses are about a third of the tokens of Lisp: tested first,
    // they skip the indirect jump of the switch.
    if (cls == CharClass::Operator) {
      Put(chunk, kOperatorMarkup[c], out);
      position = TakeBlank(window, position + 1, chunk, out);
      continue;
    }
    switch (cls) {
      case CharClass::Other: {
        std::size_t end = position + 1;
        while (end < window.size() && kClassOf[static_cast<unsigned char>(window[end])] == CharClass::Other) ++end;
        PutFromLine(chunk, window.substr(position, end - position), line, out);
        position = end;
        break;
      }
      case CharClass::Operator:  // taken above
        break;
      case CharClass::Hash:
        Put(chunk, kHashMarkup, out);
        ++position;
        break;
      case CharClass::WordChar: {
        const std::size_t end = WordEnd(window, position);
        if (end == window.size()) {
          Flush(chunk, out);
          ExtendWord({line, position}, state, end - position);
          SpillLongWord(state, keywords, out);
          return end;
        }
        const std::string_view word = window.substr(position, end - position);
        if (IsKeywordIn(keywords, word, line.data() + line.size())) {
          Put(chunk, kKeywordOpen, out);
          PutFromLine(chunk, word, line, out);
          Put(chunk, kKeywordClose, out);
        } else {
          PutFromLine(chunk, word, line, out);
        }
        position = TakeBlank(window, end, chunk, out);
        break;
      }
      case CharClass::Digit: {
        // Decimal digits and then a byte that closes the number at once
        // (anything but a hex letter or "x"): the whole markup here.
        const std::size_t end = DigitsEnd(window, position);
        if (end == window.size() || kKeepsNumberOpen[static_cast<unsigned char>(window[end])]) {
          Flush(chunk, out);
          return position;
        }
        Put(chunk, kNumberOpen, out);
        PutFromLine(chunk, window.substr(position, end - position), line, out);
        Put(chunk, kFontClose, out);
        position = TakeBlank(window, end, chunk, out);
        break;
      }
      case CharClass::Quote: {
        if (IsEscapedQuote({line, position})) {
          // Opens nothing outside a string.
          state.escaped = true;
          Put(chunk, kEntityMarkup['"'], out);
          ++position;
          break;
        }
        if (!roomToEscapeRest()) {
          Flush(chunk, out);
          return position;
        }
        state.escaped = false;
        Put(chunk, kStringOpenQuote, out);
        state.inString = true;
        position = TakeStringRun(line, window, position + 1, state, chunk, out);
        if (state.inString) {
          Flush(chunk, out);
          return position;
        }
        position = TakeBlank(window, position, chunk, out);
        break;
      }
      case CharClass::Semicolon: {
        // A semicolon that ends its line starts no comment.
        if (position + 1 == line.size()) {
          Put(chunk, ";", out);
          ++position;
          break;
        }
        if (!roomToEscapeRest()) {
          Flush(chunk, out);
          return position;
        }
        Put(chunk, kCommentOpen, out);
        Put(chunk, ";", out);
        Flush(chunk, out);
        state.inComment = true;
        state.commentOpen = true;
        AppendEscaped(out, window.substr(position + 1));
        return window.size();
      }
    }
  }
  Flush(chunk, out);
  return position;
}

// Copies, in one step, a run of bytes whose per-character handling would
// only have copied them (or, in a comment, escaped them); a run stops after
// kLongestRun bytes at the latest. Returns where the run ends; the byte
// there, if any, gets the full per-character handling.
std::size_t TakeRun(std::string_view line, std::size_t position, HighlightState& state,
                    const KeywordTable& keywords, std::string& out) {
  const std::string_view window = line.substr(0, position + std::min(kLongestRun, line.size() - position));
  if (state.inWord) {
    // The number check is off while a word is collected.
    const std::size_t end = WordEnd(window, position);
    if (end > position) ExtendWord({line, position}, state, end - position);
    SpillLongWord(state, keywords, out);
    return end;
  }
  if (state.inNumber) return position;  // the next byte may close the markup
  if (state.inComment) {
    // A comment runs to the line end, every byte escaped, quotes inert.
    AppendEscaped(out, window.substr(position));
    return window.size();
  }
  if (state.inString) {
    MarkupChunk chunk;
    position = TakeStringRun(line, window, position, state, chunk, out);
    Flush(chunk, out);
    return position;
  }
  return TakeCodeRun(line, window, position, state, keywords, out);
}

}  // namespace

CharClass ClassOf(char c) { return kClassOf[static_cast<unsigned char>(c)]; }

void HighlightCharacter(std::string_view line, std::size_t position, HighlightState& state,
                        const KeywordTable& keywords, std::string& out) {
  const char c = line[position];
  if (state.inNumber && !state.inWord && !kKeepsNumberOpen[static_cast<unsigned char>(c)]) {
    out.append(CloseFont());
    state.inNumber = false;
  }
  switch (ClassOf(c)) {
    case CharClass::WordChar: HandleWordChar({line, position}, state, out); break;
    case CharClass::Digit: HandleDigit({line, position}, state, out); break;
    case CharClass::Operator: HandleOperator(c, state, keywords, out); break;
    case CharClass::Semicolon: HandleSemicolon({line, position}, state, keywords, out); break;
    case CharClass::Quote: HandleQuote({line, position}, state, keywords, out); break;
    case CharClass::Hash: HandleHash(state, keywords, out); break;
    case CharClass::Other: HandleOther(c, state, keywords, out); break;
  }
}

void FinishLine(HighlightState& state, const KeywordTable& keywords, std::string& out) {
  // Looked at before the flush: a line that ends inside a word keeps its
  // number markup open into the next line.
  if (state.inNumber && !state.inWord) {
    out.append(CloseFont());
    state.inNumber = false;
  }
  FlushPendingWord(state, keywords, out);
  if (state.commentOpen) {
    out.append(kCommentClose.view());
    state.inComment = false;
    state.commentOpen = false;
  }
}

std::size_t HighlightLinePart(std::string_view line, std::size_t position, HighlightState& state,
                              const KeywordTable& keywords, std::string& out, std::size_t enough) {
  while (position < line.size() && out.size() < enough) {
    position = TakeRun(line, position, state, keywords, out);
    if (position >= line.size()) break;
    HighlightCharacter(line, position, state, keywords, out);
    ++position;
  }
  return position;
}

void HighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords,
                   std::string& out) {
  HighlightLinePart(line, 0, state, keywords, out, std::string::npos);
  FinishLine(state, keywords, out);
}

namespace {

// The most output that one byte can account for, wherever it stands: its
// own markup in code (which is never shorter than in a string or comment),
// the closing tags of the markup it opens (a number's, closed by a later
// byte or the line end; a comment's, closed at the line end), and for a
// word byte its share of the keyword markup around a word, which is never
// shorter than the shortest keyword. A line feed becomes the line end.
constexpr std::array<std::uint8_t, 256> MakeMostOutputPerByte() {
  constexpr std::size_t kKeywordShare =
      (kKeywordOpen.size + kKeywordClose.size + kShortestKeyword - 1) / kShortestKeyword;
  std::array<std::uint8_t, 256> most{};
  for (int c = 0; c < 256; ++c) {
    std::size_t bytes = 1;
    switch (kClassOf[c]) {
      case CharClass::WordChar: bytes = 1 + kKeywordShare; break;
      case CharClass::Digit: bytes = std::max(kNumberOpen.size + 1 + kFontClose.size, 1 + kKeywordShare); break;
      case CharClass::Operator: bytes = kOperatorMarkup[c].size; break;
      case CharClass::Semicolon: bytes = kCommentOpen.size + 1 + kCommentClose.size; break;
      case CharClass::Quote: bytes = std::max(kStringOpenQuote.size, kStringCloseQuote.size); break;
      case CharClass::Hash: bytes = kHashMarkup.size; break;
      case CharClass::Other: bytes = 1; break;
    }
    most[c] = static_cast<std::uint8_t>(bytes);
  }
  return most;
}
constexpr std::array<std::uint8_t, 256> kMostOutputPerByte = MakeMostOutputPerByte();

}  // namespace

std::uint64_t LinesSizeBound(std::string_view text) {
  std::uint64_t bound = 1;  // the line end of a last line without a line feed
  for (char c : text) bound += kMostOutputPerByte[static_cast<unsigned char>(c)];
  return bound;
}

}  // namespace lspcolor
