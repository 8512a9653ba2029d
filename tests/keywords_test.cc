/*
 * Checks the table of built-in names, the lookup over it and the markup that FlushWord builds from
 * that lookup. LoadKeywords fills a table that starts empty, optionally for any letter case, and
 * the lookups then run against it. Expected answers come from plain scans of the stored names, so
 * the faster lookup is held to a simple model and not to a hand-written list of results. FlushWord
 * is last in the chain: it takes a collected word, looks it up and appends the result to the
 * output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "highlight/keywords.h"

namespace lspcolor {
namespace {

// Loading without a letter case gives the exact table: "defun" is found in it and "DEFUN" is not.
KeywordTable LoadedTable() {
  KeywordTable table;
  LoadKeywords(table);
  return table;
}

// What the index must agree with: a first-to-last scan of the stored list.
bool ScanFinds(const KeywordTable& table, std::string_view word) {
  return std::find(table.entries.begin(), table.entries.end(), word) != table.entries.end();
}

TEST(KeywordTable, HoldsTheNamesInStoredOrderWithDuplicates) {
  KeywordTable table = LoadedTable();
  // The whole table in one comparison: a misspelt or moved name shows here.
  std::string joined;
  // Only the first name goes in without a leading blank, so the joined text has single blanks
  // between names and none at either end.
  for (std::string_view name : table.entries) joined.append(joined.empty() ? "" : " ").append(name);
  EXPECT_EQ(joined,
      "abs ads alert alloc angle angtof angtos append apply ascii assoc atan atoi atof atom "
      "atoms-family(* BOOLe boundp caaaar caaadr caaar caadar caaddr caadr caar cadadr cadaar cadar "
      "caddar cadddr caddr cadr car cdaaar cdaadr cdaar cdadar cdaddr cdadr cdar cddadr cddar cdddar "
      "cddaar cdddr cddddr cddr cdr char chr command cond cons cos cvunit defun distance distof entdel "
      "entget entlast entmake entmod entnext entsel entupd eval exit expand expt exp findfile fix "
      "float foreach gc gcd getangle getcorner getdist getenv getfiled getint getkword getorient "
      "getpoint getreal getstring getvar graphscr grclear grdraw grread grtext grvecs handent if "
      "initget inters itoa lambda last length line line listp list load log lsh mapcar max member mem "
      "menucmd minusp min nentsel nentselp nth null numberp open osnap polar prin1 princ print progn "
      "prompt quit quote read read read redraw regapp rem repeat reverse rtos setq set setvar sin sqrt "
      "ssadd ssdel ssget sslength ssmemb ssname strcase strcat strlen substr subst tablet tblnext "
      "tblsearch terpri textbox textscr trace trans type untrace ver vmon vports wcmatch while write "
      "xdroom xdsize xload xunload zerop");
  // 178 stored names make 175 distinct ones: "line" is stored twice and "read" three times, which
  // leaves three repeats. The size is asserted, not just expected, because the fixed indexes below
  // would read out of range in a shorter table.
  ASSERT_EQ(table.entries.size(), 178u);
  EXPECT_EQ(std::set<std::string_view>(table.entries.begin(), table.entries.end()).size(), 175u);
  EXPECT_EQ(table.entries.front(), "abs");
  EXPECT_EQ(table.entries.back(), "zerop");
  // The bracket and the star are part of this stored name, so "atoms-family" alone does not match
  // it.
  EXPECT_EQ(table.entries[15], "atoms-family(*");
  EXPECT_EQ(table.entries[16], "BOOLe");
  EXPECT_EQ(table.entries[103], "line");
  EXPECT_EQ(table.entries[104], "line");
  EXPECT_EQ(table.entries[132], "read");
  EXPECT_EQ(table.entries[134], "read");
  // Alphabetical only in the main.
  EXPECT_EQ(table.entries[12], "atoi");
  EXPECT_EQ(table.entries[13], "atof");
  EXPECT_EQ(table.entries[141], "setq");
  EXPECT_EQ(table.entries[142], "set");
}

TEST(KeywordTable, LoadingAppendsWithoutClearing) {
  KeywordTable table = LoadedTable();
  LoadKeywords(table);
  // Twice 178: the second load adds each name again. The lookup must still work on a table filled
  // in two steps.
  EXPECT_EQ(table.entries.size(), 356u);
  EXPECT_TRUE(IsKeyword(table, "zerop"));
}

TEST(IsKeyword, RecognisesEveryStoredName) {
  KeywordTable table = LoadedTable();
  // This includes "atoms-family(*", whose bytes are not all letters, digits or underscores.
  for (std::string_view name : KeywordNames()) EXPECT_TRUE(IsKeyword(table, name)) << name;
}

// ASCII letters folded to lower case, every other byte kept.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // The sum is an int, hence the cast back. Testing the range by hand keeps the folding
    // independent of the locale and leaves 8-bit bytes alone.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lower;
}

// What a table loaded for any letter case must agree with: a scan of the
// names, each compared with the word ignoring letter case.
bool ScanFindsInAnyCase(const KeywordTable& table, std::string_view word) {
  // Both sides are folded, since a stored name can hold capitals itself: "BOOLe" and "Boole" meet
  // as "boole".
  return std::any_of(table.entries.begin(), table.entries.end(),
                     [&](std::string_view name) { return Lower(name) == Lower(word); });
}

TEST(IsKeyword, AgreesWithAScanOnNearMisses) {
  // The fixed words cover the empty word, prefixes of names, extra underscores and a word of 500
  // bytes, far longer than any stored name.
  std::vector<std::string> words = {"", "_", "__", "prin", "ex", "DEFUN", "Defun", "boole", "Boole",
                                    "BOOLE", "atoms", "family", "atoms-family", "setqq", "x_1", "car1",
                                    "SETQ_", "S_ETQ", "Prin1", "GC", "gC", "_etq", std::string(500, 'a')};
  // Each name with a byte dropped, added or changed in case.
  for (std::string_view name : KeywordNames()) {
    std::string text(name);
    // A shortened name can be a name again, as "expt" gives "exp" and "setq" gives "set". The
    // expected answer is therefore taken from a scan and never assumed to be false.
    words.push_back(text.substr(0, text.size() - 1));
    words.push_back(text + "s");
    words.push_back("_" + text);
    // Flipping bit 0x20 changes the case of an ASCII letter either way: "abs" becomes "Abs" and
    // "BOOLe" becomes "bOOLe".
    text[0] = static_cast<char>(text[0] ^ 0x20);
    words.push_back(text);
    // Works on the text already flipped above, so "Abs" goes on to "ABS".
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    words.push_back(text);
  }
  for (const KeywordCase letterCase : {KeywordCase::exact, KeywordCase::any}) {
    // A new table for each letter case, because loading appends to what is there.
    KeywordTable table;
    LoadKeywords(table, letterCase);
    for (const std::string& word : words) {
      SCOPED_TRACE(letterCase == KeywordCase::any ? "any case" : "exact");
      const bool expected = letterCase == KeywordCase::any ? ScanFindsInAnyCase(table, word) : ScanFinds(table, word);
      EXPECT_EQ(IsKeyword(table, word), expected) << word;
      // In a line: followed by more of the line (read with the word, masked
      // off), or at the very end of it (copied).
      const std::string line = word + "sq_zZ0 ablast prin1 (x)";
      // The bytes after the word are word bytes too, so only the length of the view says where the
      // word stops. With "set", the line goes on as "setsq_", and none of that may affect the
      // answer. The last argument marks the end of the bytes that may be read.
      EXPECT_EQ(IsKeywordIn(table, std::string_view(line).substr(0, word.size()), line.data() + line.size()),
                expected)
          << word;
      // Here the readable bytes end with the word itself, so the lookup has nothing after it to
      // read.
      EXPECT_EQ(IsKeywordIn(table, word, word.data() + word.size()), expected) << word;
    }
  }
}

TEST(IsKeyword, InAnyCaseEveryNameIsFoundWrittenAnyWay) {
  KeywordTable table;
  LoadKeywords(table, KeywordCase::any);
  for (std::string_view name : KeywordNames()) {
    std::string upper(name), mixed(name);
    for (std::size_t i = 0; i < upper.size(); ++i) {
      if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - ('a' - 'A'));
      // Even positions take the capital and odd ones keep the stored byte: "setq" becomes "SeTq".
      if (i % 2 == 0) mixed[i] = upper[i];
    }
    EXPECT_TRUE(IsKeyword(table, upper)) << upper;
    EXPECT_TRUE(IsKeyword(table, mixed)) << mixed;
    EXPECT_TRUE(IsKeyword(table, Lower(name))) << name;
  }
}

struct FlushCase {
  const char* comment;
  std::string_view word;
  std::string_view rendered;
};

TEST(FlushWord, RendersKeywordsBoldBlueAndOtherWordsUnchanged) {
  const FlushCase cases[] = {
      {"a keyword", "defun", "<B><FONT COLOR=\"#0000FF\">defun</FONT></B>"},
      {"case matters", "DEFUN", "DEFUN"},
      {"the one mixed-case name", "BOOLe", "<B><FONT COLOR=\"#0000FF\">BOOLe</FONT></B>"},
      {"lower-case boole is not it", "boole", "boole"},
      {"a digit inside a name", "prin1", "<B><FONT COLOR=\"#0000FF\">prin1</FONT></B>"},
      {"a prefix of three names", "prin", "prin"},
      {"a name stored twice", "line", "<B><FONT COLOR=\"#0000FF\">line</FONT></B>"},
      {"exp and expt are both names", "exp", "<B><FONT COLOR=\"#0000FF\">exp</FONT></B>"},
      {"underscores only", "_", "_"},
      {"nothing collected", "", ""},
  };
  KeywordTable table = LoadedTable();
  KeywordTable anyCase;
  LoadKeywords(anyCase, KeywordCase::any);
  const FlushCase anyCaseCases[] = {
      {"any case: upper", "SETQ", "<B><FONT COLOR=\"#0000FF\">SETQ</FONT></B>"},
      {"any case: mixed, its own bytes kept", "Command", "<B><FONT COLOR=\"#0000FF\">Command</FONT></B>"},
      {"any case: boole in every case", "boole", "<B><FONT COLOR=\"#0000FF\">boole</FONT></B>"},
      {"any case: still no prefix", "PRIN", "PRIN"},
      {"any case: an underscore is no letter", "SET_", "SET_"},
  };
  for (const FlushCase& row : anyCaseCases) {
    SCOPED_TRACE(row.comment);
    std::string_view word = row.word;
    // No row here has an empty word, so the flag can be true throughout.
    bool inWord = true;
    std::string out;
    FlushWord(word, inWord, anyCase, out);
    EXPECT_EQ(out, row.rendered);
  }
  for (const FlushCase& row : cases) {
    SCOPED_TRACE(row.comment);
    // FlushWord changes the view and the flag it is given, so each row works on its own copies and
    // the table of cases stays as it is.
    std::string_view word = row.word;
    // The flag follows the word: the row with nothing collected calls FlushWord while no word is
    // open, and nothing may be added.
    bool inWord = !word.empty();
    // Text already in the output shows that the word is appended and does not replace it.
    std::string out = "before:";
    FlushWord(word, inWord, table, out);
    EXPECT_EQ(out, "before:" + std::string(row.rendered));
    // The word and the flag are reset for keywords and plain words alike, so the next word starts
    // from nothing.
    EXPECT_TRUE(word.empty());
    EXPECT_FALSE(inWord);
  }
}

}  // namespace
}  // namespace lspcolor
