#include "highlight/keywords.h"

#include "highlight/markup_sink.h"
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
    if (name.size() < kShortestKeyword || name.size() > KeywordTable::kLongestKey) return false;
  }
  return true;
}
constexpr bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

static_assert(NamesFitInKeys(), "every keyword must fit in a KeywordTable::Key and be at least kShortestKeyword long");

}  // namespace

std::span<const std::string_view> KeywordNames() { return kKeywordNames; }

void LoadKeywords(KeywordTable& table, KeywordCase letterCase) {
  table.fold = letterCase == KeywordCase::any ? 0x2020202020202020u : 0;
  for (std::string_view name : kKeywordNames) {
    table.entries.push_back(name);
    if (name.size() > table.longestEntry) table.longestEntry = name.size();
    const auto first = static_cast<unsigned char>(name[0]);
    table.lengthsByFirstByte[first] |= std::uint32_t{1} << name.size();
    if (letterCase == KeywordCase::any && IsAsciiLetter(first)) {
      table.lengthsByFirstByte[first ^ 0x20] |= std::uint32_t{1} << name.size();  // the other case
    }
    // Linear probing; a name already indexed is not indexed again, which
    // is all a first-match scan would ever see.
    const KeywordTable::Key key = detail::KeyOf(name, table.fold);
    std::size_t slot = detail::SlotOf(key);
    while (table.slots[slot].length != 0 && table.slots[slot] != key) slot = detail::NextSlot(slot);
    table.slots[slot] = key;
  }
}

void AppendWord(std::string_view word, const KeywordTable& table, std::string& out) {
  MarkupSink sink{out};
  WriteWord(word, table, sink, TokenKind::plain);
}

void FlushWord(std::string_view& word, bool& inWord, const KeywordTable& table, std::string& out) {
  AppendWord(word, table, out);
  word = {};
  inWord = false;
}

}  // namespace lspcolor
