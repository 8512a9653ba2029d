#include "site/site_map.h"

#include <array>
#include <utility>

#include "text/byte_buffer.h"
#include "text/charset.h"
#include "text/source_text.h"
#include "convert/tokens.h"
#include "lexers/autolisp_builtins.h"
#include "lexers/dcl_lexer.h"

namespace lspcolor::site {
namespace {

struct LinkCall {
  LinkKind kind;
  std::string_view name;
};

constexpr std::array<LinkCall, 7> kLinkCalls = {{
    {LinkKind::load, "load"},
    {LinkKind::loadDialog, "load_dialog"},
    {LinkKind::newDialog, "new_dialog"},
    {LinkKind::actionTile, "action_tile"},
    {LinkKind::setTile, "set_tile"},
    {LinkKind::getTile, "get_tile"},
    {LinkKind::modeTile, "mode_tile"},
}};

bool IsNameInAnyCase(std::string_view symbol, std::string_view word) {
  if (symbol.size() != word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (detail::FoldAscii(symbol[i]) != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A line of one punctuation byte repeated ("-----", "****", ";;;;;;"),
// which frames a comment block and says nothing.
bool IsRule(std::string_view text) {
  if (text.size() < 3) return false;
  const char c = text.front();
  const bool punctuation = (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
                           (c >= '{' && c <= '~');
  return punctuation && text.find_first_not_of(c) == std::string_view::npos;
}

// The escape token `escape` (a backslash and what follows) as AutoLISP
// reads it into a string's value.
void AppendEscapeValue(std::string& value, std::string_view escape) {
  if (escape.size() < 2) {
    value.push_back('\\');  // a backslash at a line end stands for itself
    return;
  }
  const char c = escape[1];
  if (c >= '0' && c <= '7') {
    unsigned code = 0;
    for (char digit : escape.substr(1)) code = code * 8 + static_cast<unsigned>(digit - '0');
    value.push_back(static_cast<char>(code & 0xFF));
    return;
  }
  switch (c) {
    case 'n': value.push_back('\n'); return;
    case 'r': value.push_back('\r'); return;
    case 't': value.push_back('\t'); return;
    case 'e': value.push_back('\x1B'); return;
    default: value.append(escape.substr(1)); return;
  }
}

// What a line holds, for the comment blocks that describe a definition.
struct LineShape {
  bool code = false;     // anything but blanks and comments
  bool comment = false;  // a comment or part of a block comment
  std::string text;      // its comments' text, markers stripped and trimmed
};

// A definition's place while the text is read: its `(defun` line, for its
// description, and the depth of that parenthesis, which ends its body.
struct OpenDefinition {
  std::size_t index;
  std::uint32_t depth;
};

// What the next token that counts (not a blank, comment or line end) is
// looked at for.
enum class Expect {
  nothing,
  head,             // right after "(": a call's name
  quoted,           // right after "'" or as the argument of quote: a name, or a list that is data
  functionValue,    // the argument of function: a name
  linkString,       // a link call's first argument: a literal string
  parameters,       // after a defun's name or lambda: its list of parameters, which are no calls
};

class Mapper {
 public:
  Mapper(std::string_view text, SourceMap& map) : text_(text), map_(map) {}

  void Add(const Token& token) {
    const std::string_view bytes = text_.substr(token.start, token.length);
    switch (token.kind) {
      case TokenKind::lineEnd:
        if (collecting_) value_.append(bytes);  // a string that goes on over the line end holds it
        FinishLine(token.start + token.length);
        return;
      case TokenKind::plain:
        lineHasTokens_ = true;
        return;
      case TokenKind::comment: {
        const std::size_t text = bytes.find_first_not_of(';');
        AddCommentText(text == std::string_view::npos ? std::string_view() : Trimmed(bytes.substr(text)));
        return;
      }
      case TokenKind::blockComment:
        AddBlockComment(bytes);
        return;
      case TokenKind::string:
      case TokenKind::escape:
        line_.code = true;
        AddString(token, bytes);
        return;
      default:
        line_.code = true;
        AddCode(token, bytes);
        return;
    }
  }

  void Finish() {
    if (lineHasTokens_) FinishLine(text_.size());
    map_.lines = lines_.size();
    Describe();
  }

 private:
  std::size_t Column(std::size_t start) const { return start - lineStart_ + 1; }
  std::size_t LineNumber() const { return lines_.size() + 1; }

  std::size_t Within() const { return open_.empty() ? kNoDefinition : open_.back().index + 1; }

  void FinishLine(std::size_t next) {
    line_.text = std::string(Trimmed(line_.text));
    lines_.push_back(std::move(line_));
    line_ = LineShape{};
    lineStart_ = next;
    lineHasTokens_ = false;
  }

  void AddCommentText(std::string_view text) {
    lineHasTokens_ = true;
    line_.comment = true;
    if (text.empty()) return;
    if (!line_.text.empty()) line_.text.push_back(' ');
    line_.text.append(text);
  }

  void AddBlockComment(std::string_view bytes) {
    const bool opens = !inBlockComment_;
    const bool closes = bytes.size() >= (opens ? 4u : 2u) && bytes.ends_with("|;");
    std::string_view text = bytes;
    if (opens) text.remove_prefix(2);
    if (closes) text.remove_suffix(2);
    inBlockComment_ = !closes;
    AddCommentText(Trimmed(text));
  }

  void AddString(const Token& token, std::string_view bytes) {
    lineHasTokens_ = true;
    if (!inString_) {
      // A string opens: an argument, so whatever was expected is settled.
      inString_ = true;
      if (expect_ == Expect::head && quotedOpen_ && !InData()) dataDepth_ = openDepth_;
      quotedOpen_ = false;
      collecting_ = expect_ == Expect::linkString && !InData();
      if (collecting_) {
        value_.clear();
        valueLine_ = LineNumber();
        valueColumn_ = Column(token.start);
      }
      expect_ = Expect::nothing;
      bytes.remove_prefix(1);
      if (bytes.empty()) return;
    }
    if (token.kind == TokenKind::escape) {
      if (collecting_) AppendEscapeValue(value_, bytes);
      return;
    }
    const bool closes = bytes.ends_with('"');
    if (closes) bytes.remove_suffix(1);
    if (collecting_) value_.append(bytes);
    if (!closes) return;
    inString_ = false;
    if (collecting_) {
      map_.links.push_back(Link{linkKind_, std::move(value_), valueLine_, valueColumn_, Within()});
      value_ = std::string();
      collecting_ = false;
    }
  }

  bool InData() const { return dataDepth_ != 0; }

  void AddUse(UseKind kind, const Token& token, std::string_view name) {
    if (InData()) return;
    map_.uses.push_back(Use{kind, std::string(name), LineNumber(), Column(token.start),
                            token.kind == TokenKind::keyword, Within()});
  }

  void AddCode(const Token& token, std::string_view bytes) {
    lineHasTokens_ = true;
    const bool name = token.kind == TokenKind::symbol || token.kind == TokenKind::keyword;
    const Expect expected = std::exchange(expect_, Expect::nothing);

    if (token.kind == TokenKind::parenthesis && bytes == "(") {
      // A list that heads a quoted list is data, as the quoted list is.
      if (expected == Expect::head && quotedOpen_ && !InData()) dataDepth_ = openDepth_;
      quotedOpen_ = expected == Expect::quoted && !InData();
      if (expected == Expect::parameters && !InData()) dataDepth_ = token.depth;
      openDepth_ = token.depth;
      openLine_ = LineNumber();
      expect_ = Expect::head;
      return;
    }
    if (token.kind == TokenKind::parenthesis) {
      if (InData() && token.depth <= dataDepth_) dataDepth_ = 0;
      while (!open_.empty() && open_.back().depth >= token.depth) open_.pop_back();
      quotedOpen_ = false;
      return;
    }
    if (token.kind == TokenKind::operatorSign && bytes == "'") {
      expect_ = Expect::quoted;
      quotedOpen_ = false;
      return;
    }
    if (token.kind == TokenKind::definition) {
      AddDefinition(token, bytes);
      expect_ = Expect::parameters;
      return;
    }

    if (expected == Expect::head) {
      if (name && (IsNameInAnyCase(bytes, "defun") || IsNameInAnyCase(bytes, "defun-q"))) {
        // The reading names what follows a definition, in data too.
        defunLine_ = openLine_;
        defunDepth_ = openDepth_;
        quotedDefun_ = IsNameInAnyCase(bytes, "defun-q");
      }
      const bool quotedList = std::exchange(quotedOpen_, false);
      // A quoted list is data, unless it is a function: '(lambda ...).
      if (quotedList && !(name && IsNameInAnyCase(bytes, "lambda"))) {
        dataDepth_ = openDepth_;
        return;
      }
      if (!name) return;
      AddUse(UseKind::call, token, bytes);
      if (InData()) return;
      if (IsNameInAnyCase(bytes, "lambda")) {
        expect_ = Expect::parameters;
      } else if (IsNameInAnyCase(bytes, "quote")) {
        expect_ = Expect::quoted;
      } else if (IsNameInAnyCase(bytes, "function")) {
        expect_ = Expect::functionValue;
      } else if (LinkKindOfCall(bytes, linkKind_)) {
        expect_ = Expect::linkString;
      }
      return;
    }
    if ((expected == Expect::quoted || expected == Expect::functionValue) && name) {
      AddUse(UseKind::reference, token, bytes);
    }
  }

  void AddDefinition(const Token& token, std::string_view name) {
    Definition definition;
    definition.name = std::string(name);
    definition.line = LineNumber();
    definition.column = Column(token.start);
    definition.quoted = quotedDefun_;
    definition.command = name.size() > 2 && IsNameInAnyCase(name.substr(0, 2), "c:");
    definition.outer = Within();
    map_.definitions.push_back(std::move(definition));
    defunLines_.push_back(defunLine_);
    open_.push_back(OpenDefinition{map_.definitions.size() - 1, defunDepth_});
  }

  // Joins the texts of lines [first, last] (0-based), leaving out empty
  // ones and rules.
  std::string BlockText(std::size_t first, std::size_t last) const {
    std::string text;
    for (std::size_t i = first; i <= last; ++i) {
      const std::string& piece = lines_[i].text;
      if (piece.empty() || IsRule(piece)) continue;
      if (!text.empty()) text.push_back('\n');
      text.append(piece);
    }
    return text;
  }

  bool CommentOnly(std::size_t index) const { return lines_[index].comment && !lines_[index].code; }

  // Each definition's description: the comment-only lines right above its
  // `(defun` line; else the comment that ends that line and the
  // comment-only lines right below it, unless they stand right above
  // another definition's line (then they are that one's). Of several
  // definitions on one line the first has it: each comment line is read
  // for one definition at most.
  void Describe() {
    std::vector<bool> defunLine(lines_.size() + 1, false);
    for (std::size_t line : defunLines_) {
      if (line >= 1 && line <= lines_.size()) defunLine[line - 1] = true;
    }
    std::vector<bool> described(lines_.size(), false);
    for (std::size_t d = 0; d < map_.definitions.size(); ++d) {
      const std::size_t at = defunLines_[d] - 1;  // 0-based
      if (at >= lines_.size() || described[at]) continue;
      described[at] = true;
      std::size_t first = at;
      while (first > 0 && CommentOnly(first - 1)) --first;
      std::string text = first < at ? BlockText(first, at - 1) : std::string();
      if (text.empty()) {
        std::size_t last = at;
        while (last + 1 < lines_.size() && CommentOnly(last + 1)) ++last;
        const bool aboveAnother = last > at && last + 1 < lines_.size() && defunLine[last + 1];
        text = BlockText(at, aboveAnother ? at : last);
      }
      map_.definitions[d].description = std::move(text);
    }
  }

  std::string_view text_;
  SourceMap& map_;
  std::vector<LineShape> lines_;
  LineShape line_;
  std::size_t lineStart_ = 0;
  bool lineHasTokens_ = false;
  bool inBlockComment_ = false;
  bool inString_ = false;

  Expect expect_ = Expect::nothing;
  std::uint32_t openDepth_ = 0;  // of the last "("
  std::size_t openLine_ = 0;
  bool quotedOpen_ = false;      // that "(" stands right after a quote
  std::uint32_t dataDepth_ = 0;  // the depth of the quoted list being read as data; 0: none

  std::size_t defunLine_ = 0;  // of the last (defun's parenthesis
  std::uint32_t defunDepth_ = 0;
  bool quotedDefun_ = false;
  std::vector<std::size_t> defunLines_;  // per definition
  std::vector<OpenDefinition> open_;     // the definitions whose bodies are open, innermost last

  bool collecting_ = false;  // a link's string is being read
  LinkKind linkKind_ = LinkKind::load;
  std::string value_;
  std::size_t valueLine_ = 0;
  std::size_t valueColumn_ = 0;
};

// A dialog text's dialogs and tile keys, from the dcl reading's tokens:
// `NAME : dialog` at the top level opens a dialog, which its closing
// brace ends; `key = "VALUE"` anywhere names a tile.
class DialogMapper {
 public:
  DialogMapper(std::string_view text, SourceMap& map) : text_(text), map_(map) {}

  // Ends a key's string that the text ends in.
  void Finish() {
    if (inString_) CloseKey();
  }

  // The lines read: each line end's, and the last line's without one.
  std::size_t Lines() const { return lineStart_ < text_.size() ? line_ : line_ - 1; }

  void Add(const Token& token) {
    const std::string_view bytes = text_.substr(token.start, token.length);
    switch (token.kind) {
      case TokenKind::lineEnd:
        if (inString_) CloseKey();  // a string ends with its line
        ++line_;
        lineStart_ = token.start + token.length;
        return;
      case TokenKind::plain:
      case TokenKind::comment:
      case TokenKind::blockComment:
        return;
      case TokenKind::string:
      case TokenKind::escape:
        AddString(token, bytes);
        return;
      default:
        break;
    }
    if (inString_) CloseKey();
    const Step step = std::exchange(step_, Step::none);
    if (token.kind == TokenKind::parenthesis) {
      if (bytes == "{") {
        ++depth_;
      } else if (depth_ > 0 && --depth_ == 0) {
        dialog_ = kNoDefinition;
      }
      return;
    }
    if (token.kind == TokenKind::definition && depth_ == 0) {
      named_ = Dialog{std::string(bytes), line_, Column(token.start)};
      step_ = Step::named;
      return;
    }
    if (token.kind == TokenKind::operatorSign) {
      if (bytes == ":" && step == Step::named) step_ = Step::typed;
      if (bytes == "=" && step == Step::key) step_ = Step::keyValue;
      return;
    }
    if (step == Step::typed) {
      // A top-level definition of another type is a prototype: its keys
      // belong to no dialog.
      const bool dialog = bytes == "dialog";
      if (dialog) map_.dialogs.push_back(std::move(named_));
      dialog_ = dialog ? map_.dialogs.size() : kNoDefinition;
      return;
    }
    if (token.kind == TokenKind::symbol && bytes == "key") step_ = Step::key;
  }

 private:
  enum class Step { none, named, typed, key, keyValue };

  std::size_t Column(std::size_t start) const { return start - lineStart_ + 1; }

  void AddString(const Token& token, std::string_view bytes) {
    if (!inString_) {
      if (std::exchange(step_, Step::none) != Step::keyValue) {
        // Any other string: only its closing matters, which the line's end
        // or the next token that counts settles.
        skipping_ = !(bytes.size() > 1 && bytes.ends_with('"'));
        if (skipping_) inString_ = true;
        return;
      }
      inString_ = true;
      skipping_ = false;
      key_ = TileKey{{}, line_, Column(token.start), dialog_};
      bytes.remove_prefix(1);
      if (bytes.empty()) return;
    }
    if (token.kind == TokenKind::escape) {
      if (bytes.size() < 2) {
        key_.value.push_back('\\');
      } else if (bytes[1] == 'n') {
        key_.value.push_back('\n');
      } else if (bytes[1] == 't') {
        key_.value.push_back('\t');
      } else {
        key_.value.append(bytes.substr(1));
      }
      return;
    }
    const bool closes = bytes.ends_with('"');
    if (closes) bytes.remove_suffix(1);
    key_.value.append(bytes);
    if (closes) CloseKey();
  }

  void CloseKey() {
    inString_ = false;
    if (!skipping_) map_.keys.push_back(std::move(key_));
    key_ = TileKey{};
    skipping_ = false;
  }

  std::string_view text_;
  SourceMap& map_;
  std::size_t line_ = 1;
  std::size_t lineStart_ = 0;
  std::uint64_t depth_ = 0;
  std::size_t dialog_ = kNoDefinition;  // the dialog open at the top level
  Step step_ = Step::none;
  Dialog named_;
  bool inString_ = false;
  bool skipping_ = false;  // the open string is no key's value
  TileKey key_;
};

Charset CharsetOf(std::string_view text) {
  if (!IsValidUtf8(text)) return Charset::eightBit;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return Charset::utf8;
  }
  return Charset::unknown;
}

}  // namespace

std::string_view LinkCallName(LinkKind kind) {
  for (const LinkCall& call : kLinkCalls) {
    if (call.kind == kind) return call.name;
  }
  return {};
}

bool LinkKindOfCall(std::string_view name, LinkKind& kind) {
  for (const LinkCall& call : kLinkCalls) {
    if (IsNameInAnyCase(name, call.name)) {
      kind = call.kind;
      return true;
    }
  }
  return false;
}

std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(detail::FoldAscii(c));
  return folded;
}

bool IsSourceName(std::string_view name, Reading& reading) {
  if (name.size() < 4) return false;
  const std::string ending = FoldName(name.substr(name.size() - 4));
  if (ending == ".lsp") {
    reading = Reading::autolisp;
    return true;
  }
  if (ending == ".dcl") {
    reading = Reading::dcl;
    return true;
  }
  return false;
}

SourceMap MapText(const FileText& text, Reading reading) {
  SourceMap map;
  const std::string_view bytes = MakeSourceText(text.bytes).bytes;
  map.reading = reading;
  map.fromUtf16 = text.fromUtf16;
  map.charset = text.fromUtf16 ? Charset::utf8 : CharsetOf(bytes);
  map.textBytes = bytes.size();
  if (reading == Reading::dcl) {
    DialogMapper mapper(bytes, map);
    Options dcl;
    dcl.syntax = Syntax::dcl;
    ForEachToken(bytes, dcl, [&mapper](const Token& token) { mapper.Add(token); });
    mapper.Finish();
    map.lines = mapper.Lines();
    return map;
  }
  Mapper mapper(bytes, map);
  ForEachAutolispToken(bytes, [&mapper](const Token& token) { mapper.Add(token); });
  mapper.Finish();
  return map;
}

TextProblem MapFileBytes(std::string_view bytes, SourceMap& map, Reading reading) {
  ByteBuffer converted;
  FileText text(std::string_view{});
  const TextProblem problem = DecodeFileText(bytes, converted, text);
  if (problem == TextProblem::outOfMemory) throw std::bad_alloc();
  if (problem != TextProblem::none) return problem;
  map = MapText(text, reading);
  map.stoppedAtNul = TextEnd(bytes) < bytes.size();
  return TextProblem::none;
}

}  // namespace lspcolor::site
