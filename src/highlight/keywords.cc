#include "highlight/keywords.h"

#include <cstring>

#include "highlight/palette.h"

namespace lspcolor {
namespace {

constexpr std::array<std::string_view, 178> kKeywordNames = {
    "abs", "ads", "alert", "alloc", "angle", "angtof", "angtos", "append", "apply", "ascii",
    "assoc", "atan", "atoi", "atof", "atom", "atoms-family(*", "BOOLe", "boundp", "caaaar", "caaadr",
    "caaar", "caadar", "caaddr", "caadr", "caar", "cadadr", "cadaar", "cadar", "caddar", "cadddr",
    "caddr", "cadr", "car", "cdaaar", "cdaadr", "cdaar", "cdadar", "cdaddr", "cdadr", "cdar",
    "cddadr", "cddar", "cdddar", "cddaar", "cdddr", "cddddr", "cddr", "cdr", "char", "chr",
    "command", "cond", "cons", "cos", "cvunit", "defun", "distance", "distof", "entdel", "entget",
    "entlast", "entmake", "entmod", "entnext", "entsel", "entupd", "eval", "exit", "expand", "expt",
    "exp", "findfile", "fix", "float", "foreach", "gc", "gcd", "getangle", "getcorner", "getdist",
    "getenv", "getfiled", "getint", "getkword", "getorient", "getpoint", "getreal", "getstring", "getvar", "graphscr",
    "grclear", "grdraw", "grread", "grtext", "grvecs", "handent", "if", "initget", "inters", "itoa",
    "lambda", "last", "length", "line", "line", "listp", "list", "load", "log", "lsh",
    "mapcar", "max", "member", "mem", "menucmd", "minusp", "min", "nentsel", "nentselp", "nth",
    "null", "numberp", "open", "osnap", "polar", "prin1", "princ", "print", "progn", "prompt",
    "quit", "quote", "read", "read", "read", "redraw", "regapp", "rem", "repeat", "reverse",
    "rtos", "setq", "set", "setvar", "sin", "sqrt", "ssadd", "ssdel", "ssget", "sslength",
    "ssmemb", "ssname", "strcase", "strcat", "strlen", "substr", "subst", "tablet", "tblnext", "tblsearch",
    "terpri", "textbox", "textscr", "trace", "trans", "type", "untrace", "ver", "vmon", "vports",
    "wcmatch", "while", "write", "xdroom", "xdsize", "xload", "xunload", "zerop",
};

constexpr bool NamesFitInKeys() {
  for (std::string_view name : kKeywordNames) {
    if (name.empty() || name.size() > KeywordTable::kLongestKey) return false;
  }
  return true;
}
static_assert(NamesFitInKeys(), "every keyword must fit in a KeywordTable::Key");

std::uint64_t Load(const char* from, std::size_t size) {
  std::uint64_t word = 0;
  std::memcpy(&word, from, size);
  return word;
}

// Two reads that overlap where the text is short cover every byte of it
// without touching a byte past its end; with the length they pin it down.
KeywordTable::Key KeyOf(std::string_view text) {
  KeywordTable::Key key;
  key.length = text.size();
  const char* bytes = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    key.head = Load(bytes, 8);
    key.tail = Load(bytes + n - 8, 8);
  } else if (n >= 4) {
    key.head = Load(bytes, 4);
    key.tail = Load(bytes + n - 4, 4);
  } else if (n > 0) {
    key.head = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[n / 2]) << 8 |
               static_cast<unsigned char>(bytes[n - 1]) << 16;
  }
  return key;
}

std::size_t SlotOf(const KeywordTable::Key& key) {
  const std::uint64_t mixed = (key.head * 0x9E3779B97F4A7C15u) ^ (key.tail * 0xC2B2AE3D27D4EB4Fu) ^
                              (key.length * 0x165667B19E3779F9u);
  return static_cast<std::size_t>(mixed >> 55) & (KeywordTable::kSlotCount - 1);  // top 9 bits
}

std::size_t NextSlot(std::size_t slot) { return (slot + 1) & (KeywordTable::kSlotCount - 1); }

}  // namespace

std::span<const std::string_view> KeywordNames() { return kKeywordNames; }

void LoadKeywords(KeywordTable& table) {
  for (std::string_view name : kKeywordNames) {
    table.entries.push_back(name);
    if (name.size() > table.longestEntry) table.longestEntry = name.size();
    table.lengthsByFirstByte[static_cast<unsigned char>(name[0])] |= std::uint32_t{1} << name.size();
    // Linear probing; a name already indexed is not indexed again, which
    // is all a first-match scan would ever see.
    const KeywordTable::Key key = KeyOf(name);
    std::size_t slot = SlotOf(key);
    while (table.slots[slot].length != 0 && table.slots[slot] != key) slot = NextSlot(slot);
    table.slots[slot] = key;
  }
}

bool IsKeyword(const KeywordTable& table, std::string_view word) {
  if (word.empty() || word.size() > table.longestEntry) return false;
  if ((table.lengthsByFirstByte[static_cast<unsigned char>(word[0])] >> word.size() & 1) == 0) return false;
  const KeywordTable::Key key = KeyOf(word);
  for (std::size_t slot = SlotOf(key); table.slots[slot].length != 0; slot = NextSlot(slot)) {
    if (table.slots[slot] == key) return true;
  }
  return false;
}

void AppendWord(std::string_view word, const KeywordTable& table, std::string& out) {
  if (IsKeyword(table, word)) {
    out.append(kKeywordOpen.view()).append(word).append(kKeywordClose.view());
  } else {
    out.append(word);
  }
}

void FlushWord(std::string_view& word, bool& inWord, const KeywordTable& table, std::string& out) {
  AppendWord(word, table, out);
  word = {};
  inWord = false;
}

}  // namespace lspcolor
