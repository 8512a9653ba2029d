/*
 * Turns a SourceMap into lines of tab-separated fields and parses them back, refusing whatever the
 * writer would not have spelled that way. WriteMap puts out the records in a set order, each built
 * by a temporary Record. ReadMap goes through the data once, splits a line with Fields, checks the
 * record's place by what it has read so far, then its field count, then its values, and adds it to
 * the map. AppendField and UnescapeField are each other's inverse, which lets names and
 * descriptions hold tabs and line feeds without breaking a record.
 */
#include "site/map_format.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace lspcolor::site {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

std::string_view CharsetName(Charset charset) {
  switch (charset) {
    case Charset::unknown: return "unknown";
    case Charset::utf8: return "utf-8";
    case Charset::eightBit: return "8-bit";
  }
  return "unknown";
}

// Searches by way of CharsetName, so the words read are the words written. A new Charset needs its
// place in this list as well as in that switch. An unknown name leaves `charset` as it was.
bool CharsetNamed(std::string_view name, Charset& charset) {
  for (Charset candidate : {Charset::unknown, Charset::utf8, Charset::eightBit}) {
    if (CharsetName(candidate) == name) {
      charset = candidate;
      return true;
    }
  }
  return false;
}

constexpr std::string_view kLinkRecord = "link";

// One line of the map: the constructor writes the kind, each call puts a tab before its field, and
// the destructor ends the line. WriteMap uses temporaries, which die at the end of their
// statement; a named Record would hold back its line feed until its scope ends, after whatever was
// appended meanwhile.
class Record {
 public:
  explicit Record(std::string& out, std::string_view kind) : out_(out) { out_.append(kind); }
  Record& Number(std::size_t value) {
    // A 64-bit number has at most 20 digits, so to_chars has room and its error goes unchecked.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.push_back('\t');
    out_.append(digits, end);
    return *this;
  }
  // Appended without escaping, so a word must hold no tab, line feed or other control byte. Free
  // text goes through Text.
  Record& Word(std::string_view word) {
    out_.push_back('\t');
    out_.append(word);
    return *this;
  }
  Record& Text(std::string_view text) {
    out_.push_back('\t');
    AppendField(out_, text);
    return *this;
  }
  ~Record() { out_.push_back('\n'); }

 private:
  std::string& out_;
};

// Keeps empty fields: n tabs give n + 1 fields, and an empty line gives one empty field, so
// fields[0] is there for any line. The fields are views into the line's bytes, which must outlive
// them.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// A decimal number as the writer writes it: digits, no sign, no leading
// zero, at least `least`.
bool ReadNumber(std::string_view field, std::size_t least, std::size_t& value) {
  // "0" passes, being one digit long, while "07" is refused: a number has one spelling.
  if (field.empty() || (field.size() > 1 && field[0] == '0')) return false;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The end check refuses "12x", though `value` already holds 12 by then; a number too large for
  // size_t comes back as an error. Callers must not use `value` after false.
  return error == std::errc() && end == field.data() + field.size() && value >= least;
}

bool ReadWord(std::string_view field, std::string_view yes, std::string_view no, bool& value) {
  if (field != yes && field != no) return false;
  value = field == yes;
  return true;
}

struct UseWords {
  UseKind kind;
  std::string_view record;
};
constexpr UseWords kUseRecords[] = {{UseKind::call, "call"}, {UseKind::reference, "reference"}};

// A kind missing from the table would give a record with an empty kind, which ReadMap refuses. A
// new UseKind needs an entry here and a branch there.
std::string_view UseRecordName(UseKind kind) {
  for (const UseWords& words : kUseRecords) {
    if (words.kind == kind) return words.record;
  }
  return {};
}

}  // namespace

void AppendField(std::string& out, std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes below
    // 0x20; as unsigned they are copied unchanged, which keeps UTF-8 text readable.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out.append("\\\\"); continue;
      case '\t': out.append("\\t"); continue;
      case '\n': out.append("\\n"); continue;
      case '\r': out.append("\\r"); continue;
      default: break;
    }
    if (byte < 0x20 || byte == 0x7F) {
      // Two lowercase digits, high half first: byte 0x1B becomes \x1b.
      out.append("\\x");
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
}

// Each text has exactly one accepted spelling. `text` is cleared first, so `field` must not be a
// view of it, and after false it holds the part decoded so far.
bool UnescapeField(std::string_view field, std::string& text) {
  text.clear();
  // Uppercase digits give -1, since AppendField writes lowercase.
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte < 0x20 || byte == 0x7F) return false;  // written escaped, always
    if (field[i] != '\\') {
      text.push_back(field[i]);
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\': text.push_back('\\'); continue;
      case 't': text.push_back('\t'); continue;
      case 'n': text.push_back('\n'); continue;
      case 'r': text.push_back('\r'); continue;
      case 'x': {
        // Here `i` is at the x, and both digits must lie inside the field: "\x1b" has size 4 and i
        // + 2 is 3, which fits; "\x1" has size 3 and is refused.
        if (i + 2 >= field.size()) return false;
        const int high = hex(field[i + 1]);
        const int low = hex(field[i + 2]);
        const int value = high * 16 + low;
        // Refuses bytes that have another spelling: \x41 because A is written as itself, \x09
        // because a tab is written \t. A bad digit makes `value` meaningless, but its own test
        // comes first.
        if (high < 0 || low < 0 || !(value < 0x20 || value == 0x7F) || value == '\t' || value == '\n' ||
            value == '\r') {
          return false;
        }
        text.push_back(static_cast<char>(value));
        i += 2;
        continue;
      }
      default: return false;
    }
  }
  return true;
}

// The order of the blocks below is part of the format: ReadMap refuses a define after a use or
// link, and a dialog after a key.
std::string WriteMap(const SourceMap& map, std::string_view source) {
  std::string out;
  out.append(kMapVersionLine).push_back('\n');
  Record(out, "source").Text(source);
  Record(out, "text")
      .Number(map.textBytes)
      .Number(map.lines)
      .Word(CharsetName(map.charset))
      .Word(map.fromUtf16 ? "utf-16" : "bytes");
  if (map.stoppedAtNul) Record(out, "stop").Word("nul");
  if (map.reading == Reading::dcl) Record(out, "reading").Word("dcl");
  // Definitions go before uses and links because ReadMap checks each `within` against the number
  // of definitions it has read by then.
  for (const Definition& definition : map.definitions) {
    Record(out, "define")
        .Number(definition.line)
        .Number(definition.column)
        .Word(definition.quoted ? "defun-q" : "defun")
        .Word(definition.command ? "command" : "function")
        .Number(definition.outer)
        .Text(definition.name)
        .Text(definition.description);
  }
  // The last field is derived from the name. ReadMap folds the name again and compares, so a
  // change to FoldName makes older maps with differing folds unreadable.
  for (const Use& use : map.uses) {
    Record(out, UseRecordName(use.kind))
        .Number(use.line)
        .Number(use.column)
        .Word(use.builtIn ? "built-in" : "own")
        .Number(use.within)
        .Text(use.name)
        .Text(FoldName(use.name));
  }
  for (const Link& link : map.links) {
    Record(out, kLinkRecord)
        .Number(link.line)
        .Number(link.column)
        .Word(LinkCallName(link.kind))
        .Number(link.within)
        .Text(link.value);
  }
  for (const Dialog& dialog : map.dialogs) {
    Record(out, "dialog").Number(dialog.line).Number(dialog.column).Text(dialog.name);
  }
  for (const TileKey& key : map.keys) {
    Record(out, "key").Number(key.line).Number(key.column).Number(key.dialog).Text(key.value);
  }
  // Source, text, stop and reading records are not counted: two definitions, three uses and a link
  // give 6. ReadMap's `records` must count the same five kinds.
  Record(out, "end").Number(map.definitions.size() + map.uses.size() + map.links.size() + map.dialogs.size() +
                            map.keys.size());
  return out;
}

std::string ReadMap(std::string_view data, SourceMap& map, std::string& source) {
  map = SourceMap{};
  source.clear();
  std::size_t lineNumber = 0;
  std::size_t records = 0;
  bool sawText = false;
  bool sawSource = false;
  bool ended = false;
  bool sawUse = false;  // a use or link record: no define record may follow
  bool version1 = false;  // no reading, dialog or key record
  bool sawKey = false;    // no dialog record may follow
  // Holds `lineNumber` by reference, so a message names the line being read when it is called.
  auto wrong = [&lineNumber](std::string_view what) {
    std::string problem = "line ";
    problem.append(std::to_string(lineNumber)).append(": ").append(what);
    return problem;
  };
  while (!data.empty()) {
    const std::size_t feed = data.find('\n');
    if (feed == std::string_view::npos) {
      ++lineNumber;
      return wrong("the last line has no line feed: the map was cut short");
    }
    std::string_view line = data.substr(0, feed);
    data.remove_prefix(feed + 1);
    // Drops one CR at most. A CR that belongs to a text was written as \r, so no content is lost.
    if (line.ends_with('\r')) line.remove_suffix(1);
    ++lineNumber;
    if (lineNumber == 1) {
      version1 = line == kMapVersion1Line;
      if (line != kMapVersionLine && !version1) {
        return wrong("not a version 2 or 1 map: the first line is not \"lspcolor-site-map<TAB>2\"");
      }
      continue;
    }
    if (ended) return wrong("a record after the end record");
    const std::vector<std::string_view> fields = Fields(line);
    const std::string_view kind = fields[0];
    // Each branch calls this before it touches fields[1] or later, since indexing the vector is
    // unchecked. The expected number includes the kind itself.
    auto count = [&](std::size_t expected) -> std::string {
      if (fields.size() == expected) return {};
      return wrong(std::string("a ") + std::string(kind) + " record has " + std::to_string(fields.size()) +
                   " fields, not " + std::to_string(expected));
    };
    auto text = [&](std::size_t index, std::string& into) {
      return UnescapeField(fields[index], into);
    };
    // Taken before this line's record is handled, so it speaks of earlier lines.
    const bool sawHead = sawSource && sawText;
    if (kind == "source") {
      if (sawSource) return wrong("a second source record");
      if (std::string problem = count(2); !problem.empty()) return problem;
      if (!text(1, source)) return wrong("the source's name has an escape the format does not write");
      sawSource = true;
    } else if (kind == "text") {
      if (!sawSource || sawText) return wrong("the text record stands right after the source record, once");
      if (std::string problem = count(5); !problem.empty()) return problem;
      if (!ReadNumber(fields[1], 0, map.textBytes) || !ReadNumber(fields[2], 0, map.lines) ||
          !CharsetNamed(fields[3], map.charset) || !ReadWord(fields[4], "utf-16", "bytes", map.fromUtf16)) {
        return wrong("the text record is not bytes, lines, a character set and a form");
      }
      sawText = true;
    } else if (kind == "stop") {
      if (!sawHead || map.stoppedAtNul) return wrong("a stop record before the text record, or twice");
      if (std::string problem = count(2); !problem.empty()) return problem;
      if (fields[1] != "nul") return wrong("a stop record other than \"nul\"");
      map.stoppedAtNul = true;
    } else if (kind == "define") {
      if (!sawHead || sawUse) return wrong("a define record before the text record or after a use or link");
      if (std::string problem = count(8); !problem.empty()) return problem;
      Definition definition;
      // Read into a local first, so a refused record leaves no half-filled entry in the map.
      // `outer` is held against the definitions before this one: the third may have 0, 1 or 2, so
      // it can't name itself or a later one.
      if (!ReadNumber(fields[1], 1, definition.line) || !ReadNumber(fields[2], 1, definition.column) ||
          !ReadWord(fields[3], "defun-q", "defun", definition.quoted) ||
          !ReadWord(fields[4], "command", "function", definition.command) ||
          !ReadNumber(fields[5], 0, definition.outer) || definition.outer > map.definitions.size() ||
          !text(6, definition.name) || !text(7, definition.description)) {
        return wrong("a define record is not a line, a column, a form, a role, an earlier definition and two texts");
      }
      map.definitions.push_back(std::move(definition));
      ++records;
    } else if (kind == "call" || kind == "reference") {
      if (!sawHead) return wrong("a use record before the text record");
      if (std::string problem = count(7); !problem.empty()) return problem;
      Use use;
      use.kind = kind == "call" ? UseKind::call : UseKind::reference;
      std::string folded;
      if (!ReadNumber(fields[1], 1, use.line) || !ReadNumber(fields[2], 1, use.column) ||
          !ReadWord(fields[3], "built-in", "own", use.builtIn) || !ReadNumber(fields[4], 0, use.within) ||
          use.within > map.definitions.size() || !text(5, use.name) || !text(6, folded)) {
        return wrong("a use record is not a line, a column, an origin, a definition and two texts");
      }
      if (folded != FoldName(use.name)) return wrong("a use record's folded name is not its name folded");
      map.uses.push_back(std::move(use));
      sawUse = true;
      ++records;
    } else if (kind == kLinkRecord) {
      if (!sawHead) return wrong("a link record before the text record");
      if (std::string problem = count(6); !problem.empty()) return problem;
      Link link;
      // Comparing with LinkCallName after the lookup lets through just the spelling WriteMap uses,
      // whatever else LinkKindOfCall may accept.
      if (!ReadNumber(fields[1], 1, link.line) || !ReadNumber(fields[2], 1, link.column) ||
          !LinkKindOfCall(fields[3], link.kind) || fields[3] != LinkCallName(link.kind) ||
          !ReadNumber(fields[4], 0, link.within) || link.within > map.definitions.size() || !text(5, link.value)) {
        return wrong("a link record is not a line, a column, a call, a definition and a text");
      }
      map.links.push_back(std::move(link));
      sawUse = true;
      ++records;
    } else if (kind == "reading" && !version1) {
      // In a version 1 map this branch and the two below are passed over, and such a record ends
      // as one of no known kind.
      if (!sawHead || sawUse || sawKey || !map.definitions.empty() || !map.dialogs.empty() ||
          map.reading == Reading::dcl) {
        return wrong("a reading record stands after the text and stop records, once, before the others");
      }
      if (std::string problem = count(2); !problem.empty()) return problem;
      if (fields[1] != "dcl") return wrong("a reading record other than \"dcl\"");
      map.reading = Reading::dcl;
    } else if (kind == "dialog" && !version1) {
      if (map.reading != Reading::dcl || sawKey) return wrong("a dialog record outside a dcl map, or after a key");
      if (std::string problem = count(4); !problem.empty()) return problem;
      Dialog dialog;
      if (!ReadNumber(fields[1], 1, dialog.line) || !ReadNumber(fields[2], 1, dialog.column) ||
          !text(3, dialog.name)) {
        return wrong("a dialog record is not a line, a column and a text");
      }
      map.dialogs.push_back(std::move(dialog));
      ++records;
    } else if (kind == "key" && !version1) {
      if (map.reading != Reading::dcl) return wrong("a key record outside a dcl map");
      if (std::string problem = count(5); !problem.empty()) return problem;
      TileKey key;
      // Dialogs can't follow a key, so the dialog count is final here and bounds `key.dialog`.
      if (!ReadNumber(fields[1], 1, key.line) || !ReadNumber(fields[2], 1, key.column) ||
          !ReadNumber(fields[3], 0, key.dialog) || key.dialog > map.dialogs.size() || !text(4, key.value)) {
        return wrong("a key record is not a line, a column, a dialog and a text");
      }
      map.keys.push_back(std::move(key));
      sawKey = true;
      ++records;
    } else if (kind == "end") {
      if (!sawHead) return wrong("an end record before the text record");
      std::size_t said = 0;
      if (std::string problem = count(2); !problem.empty()) return problem;
      // Catches a map that lost whole lines in the middle, where each remaining line is still well
      // formed.
      if (!ReadNumber(fields[1], 0, said) || said != records) {
        return wrong("the end record's count is not the number of records before it");
      }
      ended = true;
    } else {
      return wrong("a record of no kind this version has");
    }
  }
  if (lineNumber == 0) return "the map is empty";
  // Reached when the data stops exactly after a line feed, which the check for a missing line feed
  // can't notice; a map of the version line alone ends here too.
  if (!ended) return "the map has no end record: it was cut short";
  return {};
}

}  // namespace lspcolor::site
