#include "highlight/keywords.h"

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

// FNV-1a: cheap, and good enough to spread 175 short names over 512 slots.
std::size_t SlotOf(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash & (KeywordTable::kSlotCount - 1);
}

constexpr Fragment kKeywordOpen = Fragment{}.Append("<B>").Append(OpenFont(ColorBlue));
constexpr Fragment kKeywordClose = Fragment{}.Append(CloseFont()).Append("</B>");

}  // namespace

std::span<const std::string_view> KeywordNames() { return kKeywordNames; }

void LoadKeywords(KeywordTable& table) {
  for (std::string_view name : kKeywordNames) {
    table.entries.push_back(name);
    if (name.size() > table.longestEntry) table.longestEntry = name.size();
    // Linear probing; a name already indexed keeps its first slot, which is
    // all a first-match scan would ever see.
    for (std::size_t slot = SlotOf(name);; slot = (slot + 1) & (KeywordTable::kSlotCount - 1)) {
      std::uint16_t held = table.slots[slot];
      if (held == 0) {
        table.slots[slot] = static_cast<std::uint16_t>(table.entries.size());
        break;
      }
      if (table.entries[held - 1] == name) break;
    }
  }
}

bool IsKeyword(const KeywordTable& table, std::string_view word) {
  if (word.empty() || word.size() > table.longestEntry) return false;
  for (std::size_t slot = SlotOf(word);; slot = (slot + 1) & (KeywordTable::kSlotCount - 1)) {
    std::uint16_t held = table.slots[slot];
    if (held == 0) return false;
    if (table.entries[held - 1] == word) return true;
  }
}

void FlushWord(std::string_view& word, bool& inWord, const KeywordTable& table, std::string& out) {
  if (IsKeyword(table, word)) {
    out.append(kKeywordOpen.view()).append(word).append(kKeywordClose.view());
  } else {
    out.append(word);
  }
  word = {};
  inWord = false;
}

}  // namespace lspcolor
