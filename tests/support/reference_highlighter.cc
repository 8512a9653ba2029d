// The highlighter written one character at a time, exactly as the rules
// read, with no fast paths: the reference that the real one must match byte
// for byte.
#include "support/reference_highlighter.h"

#include <array>

#include "highlight/entities.h"
#include "highlight/palette.h"

namespace lspcolor::testing {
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
constexpr Fragment kCommentOpen = Fragment{}.Append(OpenFont(ColorGreen)).Append("<I>");
constexpr Fragment kCommentClose = Fragment{}.Append("</I>").Append(CloseFont());
constexpr Fragment kHashMarkup =
    Fragment{}.Append(OpenFont(ColorBlue)).Append("<B>#</B>").Append(CloseFont());

struct LineCursor {
  std::string_view line;
  std::size_t position;
};

void FlushPendingWord(HighlightState& state, const KeywordTable& keywords, std::string& out) {
  if (state.inWord) FlushWord(state.word, state.inWord, keywords, out);
}

bool InCode(const HighlightState& state) { return !state.inComment && !state.inString; }

void HandleWordChar(char c, HighlightState& state, std::string& out) {
  if (InCode(state)) {
    state.word.push_back(c);
    state.inWord = true;
  } else {
    out.push_back(c);
  }
}

void HandleDigit(char c, HighlightState& state, std::string& out) {
  if (!state.inNumber && InCode(state) && !state.inWord) {
    out.append(kNumberOpen.view());
    state.inNumber = true;
  }
  if (state.inWord) {
    state.word.push_back(c);
  } else {
    out.push_back(c);
  }
}

void HandleOperator(char c, HighlightState& state, const KeywordTable& keywords, std::string& out) {
  FlushPendingWord(state, keywords, out);
  bool marked = InCode(state);
  if (marked) out.append(kOperatorOpen.view());
  std::string_view entity = EntityFor(c);
  if (entity.empty()) {
    out.push_back(c);
  } else {
    out.append(entity);
  }
  if (marked) out.append(CloseFont());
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

}  // namespace

void ReferenceHighlightLine(std::string_view line, HighlightState& state, const KeywordTable& keywords,
                   std::string& out) {
  for (std::size_t position = 0; position < line.size(); ++position) {
    const char c = line[position];
    if (state.inNumber && !state.inWord && !kKeepsNumberOpen[static_cast<unsigned char>(c)]) {
      out.append(CloseFont());
      state.inNumber = false;
    }
    switch (kClassOf[static_cast<unsigned char>(c)]) {
      case CharClass::WordChar: HandleWordChar(c, state, out); break;
      case CharClass::Digit: HandleDigit(c, state, out); break;
      case CharClass::Operator: HandleOperator(c, state, keywords, out); break;
      case CharClass::Semicolon: HandleSemicolon({line, position}, state, keywords, out); break;
      case CharClass::Quote: HandleQuote({line, position}, state, keywords, out); break;
      case CharClass::Hash: HandleHash(state, keywords, out); break;
      case CharClass::Other: HandleOther(c, state, keywords, out); break;
    }
  }
  FinishLine(state, keywords, out);
}

}  // namespace lspcolor::testing
