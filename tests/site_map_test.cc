// The map step of a site: the rules that find definitions, calls and
// links, the data file's round trip, and both on every corpus file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "site/map_format.h"
#include "site/site_map.h"
#include "support/dcl_check.h"

namespace lspcolor::site {
namespace {

// The reading argument is left out here, which gives the AutoLISP reading; DialogMap below is the
// same call for DCL. Both start from text already in memory, so tests of NUL, byte order marks and
// broken UTF-16 call MapFileBytes instead.
SourceMap Map(std::string_view text) { return MapText(FileText(text)); }

// The uses of the program's own names (not built-ins), as "call f".
std::vector<std::string> OwnUses(const SourceMap& map) {
  // Built-ins are dropped so that a case lists only what it is about: "(setq a '(x y)) (z)" also
  // yields a use of setq, yet its row expects just "call z". The rows keep the order of map.uses,
  // and the comparison with a case depends on that order.
  std::vector<std::string> uses;
  for (const Use& use : map.uses) {
    if (use.builtIn) continue;
    uses.push_back((use.kind == UseKind::call ? "call " : "reference ") + use.name);
  }
  return uses;
}

// Four tests share this shape. `uses` holds whatever rows the test's own helper renders: uses,
// definitions, links, or dialogs and keys.
struct UseCase {
  const char* label;
  const char* source;
  std::vector<std::string> uses;
};

// EXPECT and not ASSERT in the loop, so one failing row still lets the later ones run; the label
// and source in the message tell which row it was.
TEST(SiteMap, CallsAndReferences) {
  // Take "(mapcar 'f l) (apply (function g) l) (h 'F)": mapcar and apply are uses too, but built
  // in, so they drop out. The plain variable l is no use at all. What remains is f and g as
  // references, the call h, and F in the letter case it was written in.
  const UseCase cases[] = {
      {"a call in a string is none", "(princ \"(foo) (bar\")", {}},
      {"a string over a line end", "(princ \"a\n(foo)\")", {}},
      {"calls in comments are none", "; (foo)\n;| (bar)\n(baz) |; (qux)", {"call qux"}},
      {"a quoted list is data", "(setq l '(foo (bar) \"x\"))", {}},
      {"a quoted list of lists is data", "(setq l '((foo 1) (bar . 2)))", {}},
      {"quote's list is data, its name a reference", "(quote (foo)) (quote g)", {"reference g"}},
      {"a quoted lambda is code", "(mapcar '(lambda (x) (foo x)) l)", {"call foo"}},
      {"a name quoted, and function", "(mapcar 'f l) (apply (function g) l) (h 'F)",
       {"reference f", "reference g", "call h", "reference F"}},
      {"a function's parameters are no calls", "(defun f (a / b) (g a))", {"call g"}},
      {"lambda's parameters are no calls", "((lambda (x y) (g x)) 1 2)", {"call g"}},
      {"a command called by its name", "(c:Box) (C:BOX)", {"call c:Box", "call C:BOX"}},
      {"names in any letter case, as written", "(Foo) (FOO) (foo)", {"call Foo", "call FOO", "call foo"}},
      {"the head after a line end and a comment", "(\n ; why\n foo 1)", {"call foo"}},
      {"no name at the head", "(1 2) (\"s\") ((foo) 1) (nil)", {"call foo"}},
      {"after the quoted list, code again", "(setq a '(x y)) (z)", {"call z"}},
      {"T, nil and numbers are no references", "(f 'T 'nil '1)", {"call f"}},
  };
  for (const UseCase& c : cases) {
    EXPECT_EQ(OwnUses(Map(c.source)), c.uses) << c.label << ": " << c.source;
  }
}

TEST(SiteMap, BuiltInAsTheReadingJudges) {
  const SourceMap map = Map("(SETQ a 1)\n  (vla-get-Name o) (MyFn)");
  // This must be an ASSERT, as the lines below index into the vector and would read past its end
  // if a use were lost.
  ASSERT_EQ(map.uses.size(), 3u);
  EXPECT_TRUE(map.uses[0].builtIn);
  EXPECT_TRUE(map.uses[1].builtIn);
  EXPECT_FALSE(map.uses[2].builtIn);
  EXPECT_EQ(map.uses[1].line, 2u);
  EXPECT_EQ(map.uses[1].column, 4u);
  EXPECT_EQ(map.uses[2].column, 21u);
  EXPECT_EQ(FoldName("MyFn-É"), "myfn-É");  // ASCII letters only, as AutoLISP matches names
}

// Renders each definition as "name line:column" plus its flags in a fixed order: defun-q, command,
// then the definition around it. Cases must spell their rows in that same order.
std::vector<std::string> Definitions(const SourceMap& map) {
  std::vector<std::string> definitions;
  for (const Definition& d : map.definitions) {
    std::string row = d.name + " " + std::to_string(d.line) + ":" + std::to_string(d.column);
    if (d.quoted) row += " defun-q";
    if (d.command) row += " command";
    // `outer` counts definitions from 1 so that kNoDefinition can mean top level, hence the minus
    // one. It names only the nearest enclosing definition: in the nested case deepest is "in
    // inner", and outer is reached through inner's own row.
    if (d.outer != kNoDefinition) row += " in " + map.definitions[d.outer - 1].name;
    definitions.push_back(row);
  }
  return definitions;
}

TEST(SiteMap, Definitions) {
  // Positions are those of the name and not of the parenthesis: "(defun " takes seven bytes, so f
  // stands at 1:8. In the second case the first list ends at column 15, the next opens at 17, and
  // c:x stands at 26.
  const UseCase cases[] = {
      {"defined twice: both", "(defun f () 1)\n(DEFUN F () 2)", {"f 1:8", "F 2:8"}},
      {"a command in any case, and defun-q", "(defun C:Go ()) (Defun-Q c:x ())",
       {"C:Go 1:8 command", "c:x 1:26 defun-q command"}},
      {"c: alone is no command", "(defun c: ())", {"c: 1:8"}},
      {"the name on a later line", "(defun\n ; the name\n  late (a) a)", {"late 3:3"}},
      {"a local function, and the next at top level",
       "(defun outer (/ inner)\n  (defun inner () (defun deepest () 1))\n  (inner))\n(defun after () 1)",
       {"outer 1:8", "inner 2:10 in outer", "deepest 2:26 in inner", "after 4:8"}},
      {"defun not at a head defines nothing", "(setq x 'defun y) (list defun z)", {}},
      {"in a string or a comment: nothing", "\"(defun a ()\" ; (defun b ()\n;| (defun c |;", {}},
  };
  for (const UseCase& c : cases) {
    EXPECT_EQ(Definitions(Map(c.source)), c.uses) << c.label << ": " << c.source;
  }
}

// Definitions are numbered in the order in which they begin, so outer is 1 although its list
// closes last. After inner closes, (b) must count for outer again, and (c) after the last
// parenthesis gets 0.
TEST(SiteMap, UsesKnowTheDefinitionTheyStandIn) {
  const SourceMap map = Map("(defun outer ()\n  (defun inner () (a))\n  (b))\n(c)");
  std::vector<std::string> within;
  for (const Use& use : map.uses) {
    if (!use.builtIn) within.push_back(use.name + " in " + std::to_string(use.within));
  }
  EXPECT_EQ(within, (std::vector<std::string>{"a in 2", "b in 1", "c in 0"}));
}

// One string is expected for each definition in the source, in order, and an empty one where
// nothing describes it. A definition too many or too few therefore fails the case as well.
struct DescriptionCase {
  const char* label;
  const char* source;
  std::vector<std::string> descriptions;  // of each definition
};

TEST(SiteMap, Descriptions) {
  // The comment block touching the defun from above is tried first. Only if it leaves no text do
  // the comment that ends the defun line and the lines right below it count. Separate lines are
  // joined by a line feed, but two comments on one line by a blank, so ";| one |; ; two" gives
  // "one two". A blank line or code breaks the block.
  const DescriptionCase cases[] = {
      {"the comment lines right above", ";;; Draws a box.\n  ;; Second line.  \n(defun f () 1)",
       {"Draws a box.\nSecond line."}},
      {"a block comment above", ";| Draws\n   a box |;\n(defun f () 1)", {"Draws\na box"}},
      {"a one-line block and a comment on one line", ";| one |; ; two\n(defun f () 1)", {"one two"}},
      {"rules and empty comment lines left out", ";;;--------\n;;;\n;;; Box\n;;;========\n(defun f () 1)",
       {"Box"}},
      {"a blank line between: not above", ";; the file's header\n\n(defun f () 1)", {""}},
      {"a comment after code above: not a block", "(setq x 1) ; x\n(defun f () 1)", {""}},
      {"the comment that ends the defun line", "(defun f (a) ; doubles a\n  (* a 2))", {"doubles a"}},
      {"that comment and the lines right below", "(defun f (a) ; doubles a\n  ;; and returns it\n  (* a 2))",
       {"doubles a\nand returns it"}},
      {"right below", "(defun f (a)\n  ;; doubles a\n\n  ;; not this\n  (* a 2))", {"doubles a"}},
      {"above wins over below", ";; above\n(defun f () ; trailing\n ;; below\n 1)", {"above"}},
      {"a block right above the next defun is that one's", "(defun a () 1)\n;; about b\n(defun b () 2)",
       {"", "about b"}},
      {"only rules above: below instead", ";;;;;;;;;;\n(defun f ()\n;; below\n1)", {"below"}},
      {"code in the comment stays text", ";; (foo \"x\")\n(defun f () 1)", {"(foo \"x\")"}},
  };
  for (const DescriptionCase& c : cases) {
    const SourceMap map = Map(c.source);
    std::vector<std::string> descriptions;
    for (const Definition& d : map.definitions) descriptions.push_back(d.description);
    EXPECT_EQ(descriptions, c.descriptions) << c.label << ": " << c.source;
  }
}

// The call's name comes from the link's kind and not from the source, so LOAD_DIALOG and Mode_Tile
// show up in lower case in the expected rows.
std::vector<std::string> Links(const SourceMap& map) {
  std::vector<std::string> links;
  for (const Link& link : map.links) links.push_back(std::string(LinkCallName(link.kind)) + " " + link.value);
  return links;
}

TEST(SiteMap, Links) {
  // In the escapes case the AutoLISP text is "C:\\lisp\\a\"b\101", once C++ has taken its own
  // backslashes off. Each doubled backslash becomes one, \" becomes a quote, and the octal \101 is
  // 65, the letter A, which gives C:\lisp\a"bA.
  const UseCase cases[] = {
      {"each call with its literal string",
       "(load \"util\") (LOAD_DIALOG \"box.dcl\") (new_dialog \"box\" id) (action_tile \"ok\" \"(done_dialog)\")"
       " (set_tile \"w\" \"1\") (get_tile \"h\") (Mode_Tile \"w\" 1)",
       {"load util", "load_dialog box.dcl", "new_dialog box", "action_tile ok", "set_tile w", "get_tile h",
        "mode_tile w"}},
      {"arguments that are no literal string", "(load name) (load (strcat \"a\" \"b\")) (new_dialog) (load)", {}},
      {"escapes as AutoLISP reads them", "(load \"C:\\\\lisp\\\\a\\\"b\\101\")", {"load C:\\lisp\\a\"bA"}},
      {"a string over a line end", "(load \"a\nb\")", {"load a\nb"}},
      {"after a comment", "(load ; which\n \"x\")", {"load x"}},
      {"in quoted data, in a string, in a comment: none", "'(load \"a\") \"(load \\\"b\\\")\" ; (load \"c\")", {}},
      {"only the first argument", "(load \"a\" \"failed\")", {"load a"}},
  };
  for (const UseCase& c : cases) {
    EXPECT_EQ(Links(Map(c.source)), c.uses) << c.label << ": " << c.source;
  }
  // A link's column is that of the string's opening quote, not of the call. After two blanks,
  // "(load" fills columns 3 to 7 and a blank 8, so the quote stands at 9. `within` is 1, as the
  // call is in the body of f.
  const SourceMap map = Map("(defun f ()\n  (load \"x\"))");
  ASSERT_EQ(map.links.size(), 1u);
  EXPECT_EQ(map.links[0].line, 2u);
  EXPECT_EQ(map.links[0].column, 9u);
  EXPECT_EQ(map.links[0].within, 1u);
}

// Maps the text as DCL. The reading has to be given, because the text alone does not choose it:
// the same words under Map yield no dialogs.
SourceMap DialogMap(std::string_view text) { return MapText(FileText(text), Reading::dcl); }

// A dialog map as "dialog NAME" and "key DIALOG/VALUE" (DIALOG empty in a
// prototype), in the order of the text.
std::vector<std::string> DialogContents(const SourceMap& map) {
  // All dialogs come first and then all keys, each group in its own order in the map. Two dialogs
  // with a key each thus give dialog a, dialog b, key a/x, key b/y.
  std::vector<std::string> parts;
  for (const Dialog& dialog : map.dialogs) parts.push_back("dialog " + dialog.name);
  // A key's dialog number counts from 1, and 0 stands for a prototype outside any dialog. at()
  // makes a number beyond the list throw, so a wrong number fails the test instead of reading
  // outside the vector.
  for (const TileKey& key : map.keys) {
    parts.push_back("key " + (key.dialog == 0 ? std::string() : map.dialogs.at(key.dialog - 1).name) + "/" +
                    key.value);
  }
  return parts;
}

TEST(SiteMap, DialogsAndTheirKeys) {
  // Brace depth decides which dialog a key belongs to. A definition nested in d does not become a
  // dialog, so its key counts for d. Closing braces with nothing open must not push the depth
  // below zero, or the d after "} }" would not be seen at the outer level. A string left open ends
  // at its line end, so the brace on the next line still closes the dialog.
  const UseCase cases[] = {
      {"a dialog and its tiles' keys, nested",
       "numinc : dialog {\n  label = \"Numbers\";\n  : row { : edit_box { key = \"n\"; } }\n  ok_cancel;\n}\n",
       {"dialog numinc", "key numinc/n"}},
      {"two dialogs: each key in its own", "a : dialog { : button { key = \"x\"; } }\nb : dialog { :toggle{key=\"y\";} }",
       {"dialog a", "dialog b", "key a/x", "key b/y"}},
      {"a prototype is no dialog; its key is in none", "my_button : button { key = \"p\"; }\nd : dialog { my_button; }",
       {"dialog d", "key /p"}},
      {"the type in its letter case only", "d : Dialog { : button { key = \"k\"; } }", {"key /k"}},
      {"over blanks, comments and line ends", "d\n: /* the type */\n dialog { key\n = // the key\n \"k\"; }",
       {"key /k"}},
      {"a definition inside a dialog is no dialog", "d : dialog { e : dialog { key = \"k\"; } }",
       {"dialog d", "key d/k"}},
      {"keys in comments and strings are none",
       "d : dialog { // key = \"a\";\n /* key = \"b\"; */ label = \"key = \\\"c\\\"\"; }", {"dialog d"}},
      {"the value of another attribute is no key", "d : dialog { value = \"v\"; mnemonic = \"key\"; }", {"dialog d"}},
      {"escapes decoded", "d : dialog { key = \"a\\\"b\\\\c\"; }", {"dialog d", "key d/a\"b\\c"}},
      {"a string left open ends with its line", "d : dialog { key = \"open\n}\n", {"dialog d", "key d/open"}},
      {"a string left open at the end of the text", "d : dialog { key = \"end", {"dialog d", "key d/end"}},
      {"the dialog ends with its brace", "d : dialog { }\np : button { key = \"k\"; }", {"dialog d", "key /k"}},
      {"no braces closed too early", "} } d : dialog { key = \"k\"; }", {"dialog d", "key d/k"}},
  };
  for (const UseCase& c : cases) {
    EXPECT_EQ(DialogContents(DialogMap(c.source)), c.uses) << c.label << ": " << c.source;
  }
  // Where they stand: a dialog's name, a key's opening quote; the lines
  // counted as an AutoLISP map counts them.
  const SourceMap map = DialogMap("// x\n  d : dialog {\n\t: button { key = \"ok\"; }\n}\n");
  ASSERT_EQ(map.dialogs.size(), 1u);
  EXPECT_EQ(map.dialogs[0], (Dialog{"d", 2, 3}));
  ASSERT_EQ(map.keys.size(), 1u);
  EXPECT_EQ(map.keys[0], (TileKey{"ok", 3, 19, 1}));
  EXPECT_EQ(map.lines, 4u);
  EXPECT_EQ(map.reading, Reading::dcl);
  EXPECT_EQ(DialogMap("a\nb").lines, Map("a\nb").lines);
  // A DCL map fills only dialogs and keys; the lists for AutoLISP stay empty.
  EXPECT_TRUE(map.definitions.empty() && map.uses.empty() && map.links.empty());
  // An AutoLISP text with the same words has no dialog.
  EXPECT_TRUE(Map("d : dialog { key = \"k\"; }").dialogs.empty());
}

// The ending decides, in any letter case, and it needs its dot: ".dcl" alone is a source name,
// "dcl" is not. Rows that are no source leave their reading empty, as it is not compared.
TEST(SiteMap, SourceNamesAndTheirReadings) {
  struct Case {
    const char* name;
    bool source;
    Reading reading;
  };
  const Case cases[] = {
      {"a.lsp", true, Reading::autolisp}, {"A.LSP", true, Reading::autolisp}, {"dir/x.Lsp", true, Reading::autolisp},
      {"a.dcl", true, Reading::dcl},      {"B.DCL", true, Reading::dcl},      {"x.Dcl", true, Reading::dcl},
      {".dcl", true, Reading::dcl},       {"a.dcl.bak", false, {}},           {"dcl", false, {}},
      {"a.fas", false, {}},               {"", false, {}},
  };
  for (const Case& c : cases) {
    // Set anew for each name, so a reading left by the row before cannot carry over, and a .dcl
    // row passes only if the function itself stores Reading::dcl.
    Reading reading = Reading::autolisp;
    EXPECT_EQ(IsSourceName(c.name, reading), c.source) << c.name;
    if (c.source) {
      EXPECT_EQ(reading, c.reading) << c.name;
    }
  }
}

TEST(SiteMap, TextCharsetAndNul) {
  // Plain ASCII gives no evidence of a charset and stays unknown. C3 A9 is a whole UTF-8 sequence,
  // while E9 before a line feed cannot be one, so that text counts as eight-bit.
  EXPECT_EQ(Map("(a)").charset, Charset::unknown);
  EXPECT_EQ(Map(";; caf\xC3\xA9\n").charset, Charset::utf8);
  EXPECT_EQ(Map(";; caf\xE9\n").charset, Charset::eightBit);
  // A line feed ends a line and does not begin another, so "a\n" has one line. A last line without
  // a line feed counts, and CR LF is a single line end, so "a\r\nb  " has two.
  EXPECT_EQ(Map("").lines, 0u);
  EXPECT_EQ(Map("a\n").lines, 1u);
  EXPECT_EQ(Map("a\r\nb  ").lines, 2u);
  EXPECT_EQ(Map("a\n\x1A").textBytes, 2u);  // a final end-of-file mark is no text, as everywhere

  SourceMap map;
  // The length is passed because a string built from the bare literal would end at the NUL. It is
  // 14 bytes, a line feed, the NUL and 14 more, 30 in all. The text kept is the 15 bytes before
  // the NUL, so g is not defined.
  const std::string withNul("(defun f () 1)\n\0(defun g () 2)", 30);
  ASSERT_EQ(MapFileBytes(withNul, map), TextProblem::none);
  EXPECT_TRUE(map.stoppedAtNul);
  EXPECT_EQ(map.textBytes, 15u);
  EXPECT_EQ(Definitions(map), std::vector<std::string>{"f 1:8"});
  // The same map is filled again on purpose: a flag set by the previous bytes must not survive the
  // next call.
  ASSERT_EQ(MapFileBytes("(defun f () 1)", map), TextProblem::none);
  EXPECT_FALSE(map.stoppedAtNul);

  // The mark FF FE and five little-endian units, "(f é)", make 12 bytes. The text is converted
  // first and mapped afterwards, so the charset is that of the result: é takes a multi-byte
  // sequence, which shows UTF-8. The five-byte input further down ends in half a unit and is
  // refused.
  const std::string utf16{"\xFF\xFE(\0f\0 \0\xE9\0)\0", 12};
  ASSERT_EQ(MapFileBytes(utf16, map), TextProblem::none);
  EXPECT_TRUE(map.fromUtf16);
  EXPECT_EQ(map.charset, Charset::utf8);
  ASSERT_EQ(map.uses.size(), 1u);
  EXPECT_EQ(map.uses[0].name, "f");
  EXPECT_EQ(MapFileBytes(std::string("\xFF\xFE(\0f", 5), map), TextProblem::oddUtf16);
}

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text.append(piece);
  return text;
}

// Texts made to make a map grow faster than they do, or to break the
// reading: each maps, reads back, and gives a map of at most a few times
// its own size.
TEST(SiteMap, HostileTextsGiveMapsInProportion) {
  const std::string longName(1 << 20, 'n');
  std::string noise(1 << 20, '\0');
  // A fixed seed gives the same noise on every run, so a failure can be repeated. Unsigned
  // arithmetic may wrap; signed overflow would be undefined. The shift drops the low 16 bits,
  // which repeat after short periods in a generator of this kind.
  unsigned state = 12345;
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
  struct Case {
    const char* label;
    std::string text;
  };
  // Each text tempts the map to copy something long once for each short item. In the second, the
  // comment above is about 660 KB; given to all 20000 definitions on the line below, it would grow
  // to some 13 GB. In the first, uses may refer to the definition around them only by number, as
  // its name alone is a megabyte. The 100000 nested definitions test depth in the same way.
  const Case cases[] = {
      {"a long name, used and called in its own body",
       "(defun " + longName + " ()\n" + Repeated("(a) 'b (load \"c\")\n", 100000) + ")"},
      {"many definitions on one line under a long comment",
       Repeated(";; a comment line of some length\n", 20000) + Repeated("(defun f () 1)", 20000) + "\n" +
           Repeated(";; below\n", 20000)},
      {"many definitions, each nested in the one before", Repeated("(defun f () ", 100000)},
      {"parentheses that close nothing, then open forever", Repeated(")", 100000) + Repeated("(", 100000)},
      {"an unclosed string", "(load \"" + Repeated("x\\n", 100000)},
      {"an unclosed block comment", ";|" + Repeated("(f)\n", 100000)},
      {"bytes of every kind", noise},
  };
  for (const Case& c : cases) {
    const SourceMap map = Map(c.text);
    const std::string data = WriteMap(map, "x.lsp");
    // The bound has to be a multiple above one, since short code makes longer records: "(a)" is 3
    // bytes, but its record with kind, position, owner, name and folded name takes at least 19.
    EXPECT_LT(data.size(), 8 * c.text.size() + 1000) << c.label;
    SourceMap back;
    std::string source;
    // ReadMap reports success with an empty string and otherwise says what is wrong, so comparing
    // with "" prints the reason when this fails.
    EXPECT_EQ(ReadMap(data, back, source), "") << c.label;
    EXPECT_TRUE(back == map) << c.label;
  }
}

// A map whose every text is hostile to a line-oriented format.
SourceMap HostileMap() {
  // Starts at 1 and so leaves NUL out; EveryByteEscapesAndBack covers that one at the level of a
  // single field.
  std::string everyByte;
  for (int c = 1; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
  const std::string longLine(1 << 20, 'x');
  SourceMap map;
  map.charset = Charset::eightBit;
  map.stoppedAtNul = true;
  // More than 32 bits can hold, so a count narrowed anywhere on the way out or back would show.
  map.textBytes = 123456789012ull;
  map.lines = 7;
  map.definitions.push_back(
      Definition{"a\tb\nc\\d\re", 1, 1, true, true, kNoDefinition, "line one\nline\ttwo\\ \x01\x7F\xFF" + everyByte});
  map.definitions.push_back(Definition{"\xE9\xC3\xA9\\t\\n", 99, 4000000, false, false, 1, longLine});
  // Empty fields still need their tabs, or the record would come back with too few fields. Its
  // outer is 2: a definition may point only to one that stands before it.
  map.definitions.push_back(Definition{"", 2, 3, false, false, 2, ""});
  map.uses.push_back(Use{UseKind::reference, everyByte, 5, 6, false, 3});
  map.uses.push_back(Use{UseKind::call, "SetQ", 5, 9, true, kNoDefinition});
  map.links.push_back(Link{LinkKind::modeTile, "\\\\\n" + longLine, 8, 1, 2});
  map.links.push_back(Link{LinkKind::load, "", 9, 2, kNoDefinition});
  return map;
}

TEST(SiteMapFormat, RoundTripOfHostileTexts) {
  const SourceMap map = HostileMap();
  const std::string source = "dir\twith\ttabs/a\nb\\c\xE9.lsp";
  const std::string data = WriteMap(map, source);
  SourceMap back;
  std::string backSource;
  ASSERT_EQ(ReadMap(data, back, backSource), "");
  EXPECT_TRUE(back == map);
  EXPECT_EQ(backSource, source);
  // Writing the map that was read back must give the same bytes, so each map has just one written
  // form.
  EXPECT_EQ(WriteMap(back, backSource), data);

  // One record a line, each with its kind's fields; no control byte but
  // the tabs and line feeds of the format itself.
  std::size_t records = 0;
  // The loop steps from line feed to line feed. The ASSERT inside also keeps it finite: without a
  // line feed, npos + 1 would wrap to 0 and start over.
  for (std::size_t start = 0; start < data.size();) {
    const std::size_t end = data.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = data.substr(start, end - start);
    start = end + 1;
    for (char c : line) {
      // Plain char may be signed, and then a byte such as E9 would be negative and pass for a
      // control byte below 0x20.
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_FALSE((byte < 0x20 && c != '\t') || byte == 0x7F) << static_cast<int>(byte);
    }
    ++records;
  }
  // A line feed that slipped unescaped out of a name, a description or a link would split its
  // record and raise this count above 12.
  EXPECT_EQ(records, 3u + 1u + 3u + 2u + 2u + 1u);  // version, source, text, stop, defines, uses, links, end
  EXPECT_NE(data.find("\nstop\tnul\n"), std::string::npos);
  EXPECT_NE(data.find("\ndefine\t1\t1\tdefun-q\tcommand\t0\ta\\tb\\nc\\\\d\\re\t"), std::string::npos);
  EXPECT_NE(data.find("\ncall\t5\t9\tbuilt-in\t0\tSetQ\tsetq\n"), std::string::npos);
  // The end record counts definitions, uses and links, here 3 + 2 + 2. The version, source, text
  // and stop lines are not in it.
  EXPECT_TRUE(data.ends_with("\nend\t7\n"));
}

TEST(SiteMapFormat, DialogMapsRoundTripAndVersion1MapsStillRead) {
  // The DCL string holds the escape \t, which mapping decodes into a real tab and writing turns
  // back into \t. The second key stands in a prototype, so its record has dialog 0. The count at
  // the end is 3, one dialog and two keys, without the reading record.
  const SourceMap map = DialogMap("a\t : dialog { key = \"x\\ty\"; }\np : button { key = \"\xE9\"; }\n");
  ASSERT_EQ(map.dialogs.size(), 1u);
  ASSERT_EQ(map.keys.size(), 2u);
  const std::string data = WriteMap(map, "d.dcl");
  EXPECT_NE(data.find("\nreading\tdcl\ndialog\t1\t1\ta\nkey\t1\t21\t1\tx\\ty\nkey\t2\t20\t0\t\xE9\nend\t3\n"),
            std::string::npos)
      << data;
  SourceMap back;
  std::string source;
  ASSERT_EQ(ReadMap(data, back, source), "");
  EXPECT_TRUE(back == map);

  // A map of version 1 is an AutoLISP map without the new records.
  const SourceMap lisp = Map("(defun f () (g))");
  std::string old = WriteMap(lisp, "a.lsp");
  // Swapping the first line is enough, because the writer puts no reading record into an AutoLISP
  // map. If it did, version 1 would refuse it as a record of no kind, like the first bad case
  // below.
  old.replace(0, kMapVersionLine.size(), kMapVersion1Line);
  ASSERT_EQ(ReadMap(old, back, source), "");
  EXPECT_TRUE(back == lisp);

  // Takes the map by value, so each case spoils its own copy. Only the first match is replaced.
  // Should the text not be found, the EXPECT names it before replace throws on npos.
  auto replaced = [](std::string data, std::string_view from, std::string_view to) {
    const std::size_t at = data.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return data.replace(at, from.size(), to);
  };
  struct Bad {
    std::string data;
    const char* says;
  };
  const Bad cases[] = {
      {replaced(data, "lspcolor-site-map\t2", "lspcolor-site-map\t1"), "line 4: a record of no kind"},
      {replaced(data, "reading\tdcl\n", ""), "line 4: a dialog record outside a dcl map"},
      {replaced(data, "reading\tdcl", "reading\tlisp"), "line 4: a reading record other than"},
      {replaced(data, "reading\tdcl\n", "reading\tdcl\nreading\tdcl\n"), "line 5: a reading record stands"},
      {replaced(data, "\t1\tx\\ty", "\t2\tx\\ty"), "line 6: a key record is not"},
      {replaced(data, "\tx\\ty\n", "\tx\\ty\ndialog\t1\t1\tb\n"),
       "line 7: a dialog record outside a dcl map, or after a key"},
      {replaced(data, "dialog\t1\t1\ta", "dialog\t1\t1"), "line 5: a dialog record has 3 fields, not 4"},
      {replaced(data, "end\t3", "end\t2"), "count is not the number"},
      {replaced(old, "end\t", "key\t1\t1\t0\tk\nend\t"), "a record of no kind"},
  };
  for (const Bad& bad : cases) {
    const std::string problem = ReadMap(bad.data, back, source);
    EXPECT_NE(problem.find(bad.says), std::string::npos) << "said: " << problem << "\nfor:\n" << bad.data;
  }
}

TEST(SiteMapFormat, EveryByteEscapesAndBack) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  std::string field;
  // Tabs part the fields and line feeds the records, so neither byte may appear in an escaped
  // field, whatever the text holds.
  AppendField(field, all);
  EXPECT_EQ(field.find('\t'), std::string::npos);
  EXPECT_EQ(field.find('\n'), std::string::npos);
  std::string back;
  ASSERT_TRUE(UnescapeField(field, back));
  EXPECT_EQ(back, all);
  // Each byte has one accepted spelling, or two different files could stand for the same map. That
  // is why \x41 is refused, as A is written as itself, and \x0A, as a line feed is written \n. The
  // others are cut short, unknown, not hexadecimal, in the wrong case, or a raw control byte.
  for (const char* bad : {"\\", "a\\q", "\\x4", "\\x41", "\\x0A", "\\xZZ", "\\X01", "raw\x01"}) {
    EXPECT_FALSE(UnescapeField(bad, back)) << bad;
  }
}

TEST(SiteMapFormat, ReaderRefusesWhatTheWriterNeverWrites) {
  // Nine lines: version, source, text, the definition of f on 4, the uses of defun, g and load on
  // 5 to 7, the link on 8 and the end record with its count of 5. The cases below rely on these
  // places.
  const std::string good = WriteMap(Map("(defun f () (g))\n(load \"x\")"), "a.lsp");
  SourceMap map;
  std::string source;
  ASSERT_EQ(ReadMap(good, map, source), "");
  // Written as text on Windows: CR LF line ends.
  std::string crlf;
  // A carriage return before a line feed can be dropped without loss, since one that belongs to a
  // name or a text is written as \r.
  for (char c : good) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  SourceMap fromCrlf;
  EXPECT_EQ(ReadMap(crlf, fromCrlf, source), "");
  EXPECT_TRUE(fromCrlf == map);

  auto replaced = [&good](std::string_view from, std::string_view to) {
    std::string data = good;
    const std::size_t at = data.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return data.replace(at, from.size(), to);
  };
  struct Bad {
    std::string data;
    const char* says;
  };
  // Numbers must be plain and start from 1, so 01 and 0 both fail. A use cannot stand in
  // definition 2 when there is one, nor can the first definition stand in itself. The folded name
  // has to agree with its name, and nothing may follow the end record, whose count reveals records
  // lost or added.
  const Bad cases[] = {
      {"", "empty"},
      {good.substr(0, good.size() - 1), "line 9: the last line has no line feed"},
      {good.substr(0, good.find("end\t")), "no end record"},
      {replaced("lspcolor-site-map\t2", "lspcolor-site-map\t3"), "line 1: not a version 2 or 1 map"},
      {replaced("\tdefun\tfunction", "\tdefun"), "line 4: a define record has 7 fields, not 8"},
      {replaced("define\t1\t8", "define\t01\t8"), "line 4: a define record is not"},
      {replaced("define\t1\t8", "define\t0\t8"), "line 4: a define record is not"},
      {replaced("\tg\tg", "\tg\tG"), "folded name is not its name folded"},
      {replaced("\tg\tg", "\tg\\q\tg"), "line 6: a use record is not"},
      {replaced("\tload\t0\tx", "\tloads\t0\tx"), "a link record is not"},
      {replaced("own\t1\tg", "own\t2\tg"), "line 6: a use record is not"},
      {replaced("\tfunction\t0\t", "\tfunction\t1\t"), "line 4: a define record is not"},
      {replaced("link\t", "define\t1\t1\tdefun\tfunction\t0\th\t\nlink\t"), "line 8: a define record before"},
      {replaced("end\t5", "end\t4"), "count is not the number"},
      {replaced("end\t5\n", "end\t5\nend\t5\n"), "line 10: a record after the end record"},
      {replaced("\nsource\t", "\nsources\t"), "line 2: a record of no kind"},
      {replaced("unknown", "latin-1"), "line 3: the text record is not"},
  };
  for (const Bad& bad : cases) {
    const std::string problem = ReadMap(bad.data, map, source);
    EXPECT_NE(problem.find(bad.says), std::string::npos) << "said: " << problem << "\nfor:\n" << bad.data;
  }
}

// The format's documented example is what the writer writes for its source.
TEST(SiteMapFormat, TheDocumentedExample) {
  std::ifstream in(LSPCOLOR_SITE_MAP_DOC, std::ios::binary);
  // Braces and not parentheses, as with those the line would declare a function. If the file
  // cannot be opened, the string is empty and the ASSERT below fails.
  const std::string doc{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t example = doc.find("An example");
  ASSERT_NE(example, std::string::npos);
  // Each example's source in its fence, then its map indented below.
  auto check = [&](std::string_view fence, std::string_view name, Reading reading) {
    const std::size_t start = doc.find(fence, example);
    ASSERT_NE(start, std::string::npos) << fence;
    // Searches from behind the opening fence, so the closing one is found and the source between
    // them keeps its last line feed.
    const std::size_t end = doc.find("```\n", start + fence.size());
    ASSERT_NE(end, std::string::npos);
    const std::string source = doc.substr(start + fence.size(), end - start - fence.size());
    std::string shown;
    // `at` rests on the line feed before an indented line, so the map's own text begins 5 bytes
    // on. The first line without four blanks ends the example. If the text stops without a line
    // feed, lineEnd is npos: append takes what is left, and the loop ends.
    for (std::size_t at = doc.find("\n    ", end); at != std::string::npos && doc.compare(at, 5, "\n    ") == 0;) {
      const std::size_t lineEnd = doc.find('\n', at + 1);
      shown.append(doc, at + 5, lineEnd - at - 5).push_back('\n');
      at = lineEnd;
    }
    EXPECT_EQ(shown, WriteMap(MapText(FileText(source), reading), name));
  };
  check("```lisp\n", "box.lsp", Reading::autolisp);
  check("```dcl\n", "num.dcl", Reading::dcl);
}

// Whether the definition's line and column in `text` hold its name, right
// after "defun" or "defun-q" (blanks and line ends between).
bool HoldsItsDefun(std::string_view text, const Definition& definition) {
  // For "(defun f" at column 8, `at` becomes 7 and `before` steps back over the blank to 6; the
  // five bytes from 1 on are then "defun".
  std::size_t at = 0;
  for (std::size_t line = 1; line < definition.line; ++line) {
    at = text.find('\n', at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  at += definition.column - 1;
  if (text.substr(at, definition.name.size()) != definition.name) return false;
  std::size_t before = at;
  while (before > 0 && std::string_view(" \t\r\n\v\f").find(text[before - 1]) != std::string_view::npos) --before;
  // For defun-q the last five bytes are "fun-q", so the first word fails and the second matches.
  // The size check keeps the unsigned subtraction from wrapping near the start of the text, and
  // folding accepts any letter case.
  for (std::string_view word : {"defun", "defun-q"}) {
    if (before >= word.size() && FoldName(text.substr(before - word.size(), word.size())) == word) return true;
  }
  return false;
}

TEST(SiteMap, RealAutoLispFiles) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int files = 0;
  // Counts every failure, but only the first ten are reported: each check adds to it in its last
  // condition and then compares. The EXPECT at the end gives the total, so one broken rule does
  // not flood the log.
  int wrong = 0;
  std::size_t definitions = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || FoldName(entry.path().extension().string()) != ".lsp") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SourceMap map;
    SourceMap again;
    if (MapFileBytes(bytes, map) != TextProblem::none) continue;  // not text; the tool's tests say so
    // Maps the same bytes a second time to show that the result depends on nothing else, such as
    // what an earlier file left behind.
    ASSERT_EQ(MapFileBytes(bytes, again), TextProblem::none);
    const std::string name = entry.path().string();
    const std::string data = WriteMap(map, name);
    if (WriteMap(again, name) != data && ++wrong <= 10) ADD_FAILURE() << name << ": two maps differ";
    SourceMap back;
    std::string backName;
    const std::string problem = ReadMap(data, back, backName);
    if ((!problem.empty() || !(back == map) || backName != name) && ++wrong <= 10) {
      ADD_FAILURE() << name << ": the map does not read back: " << problem;
    }
    // Such a map's lines and columns belong to the converted text, so they cannot be looked up in
    // the raw bytes. The two checks above have still been made.
    if (map.fromUtf16) continue;  // its lines are those of its UTF-8
    // Cuts off what the map did not read, such as the bytes behind a NUL.
    const std::string_view text = std::string_view(bytes).substr(0, map.textBytes);
    for (const Definition& definition : map.definitions) {
      ++definitions;
      if (!HoldsItsDefun(text, definition) && ++wrong <= 10) {
        ADD_FAILURE() << name << ":" << definition.line << ":" << definition.column << ": no defun "
                      << definition.name;
      }
    }
  }
  // Lower bounds, so that a walk which finds hardly any files or definitions does not pass merely
  // because nothing went wrong.
  EXPECT_GT(files, 1000);
  EXPECT_GT(definitions, 5000u);
  EXPECT_EQ(wrong, 0) << "of " << files << " files";
}

// Whether `text` holds `piece` at `line` and `column` (1-based, in bytes).
bool HoldsAt(std::string_view text, std::size_t line, std::size_t column, std::string_view piece) {
  // Steps to the start of the line, then compares. Near the end of the text substr gives a shorter
  // piece, which is unequal and so counts as not found.
  std::size_t at = 0;
  for (std::size_t l = 1; l < line; ++l) {
    at = text.find('\n', at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return text.substr(at + column - 1, piece.size()) == piece;
}

// The dialogs that the corpus's AutoLISP files write out as lists of
// strings, mapped as the .dcl files they become: each dialog and key
// where it stands, each map read back.
TEST(SiteMap, DialogsThatRealLispFilesWrite) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int files = 0;
  int wrong = 0;
  std::size_t dialogs = 0;
  std::size_t keys = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || FoldName(entry.path().extension().string()) != ".lsp") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SourceMap lisp;
    // DialogsWrittenBy gets the raw bytes, so files in UTF-16 are left out along with those that
    // are not text.
    if (MapFileBytes(bytes, lisp) != TextProblem::none || lisp.fromUtf16) continue;
    const std::string dcl = testing::DialogsWrittenBy(bytes);
    if (dcl.empty()) continue;
    ++files;
    const SourceMap map = DialogMap(dcl);
    const std::string name = entry.path().string();
    for (const Dialog& dialog : map.dialogs) {
      ++dialogs;
      if (!HoldsAt(dcl, dialog.line, dialog.column, dialog.name) && ++wrong <= 10) {
        ADD_FAILURE() << name << ": no dialog " << dialog.name << " at " << dialog.line << ":" << dialog.column;
      }
    }
    for (const TileKey& key : map.keys) {
      ++keys;
      // The map holds the decoded value, which may differ from its spelling in the text: a"b is
      // written "a\"b". With such characters only the opening quote is checked; any other value
      // must stand there whole, between its quotes.
      const bool plain = key.value.find_first_of("\\\"\n\t") == std::string::npos;
      if (!HoldsAt(dcl, key.line, key.column, plain ? "\"" + key.value + "\"" : "\"") && ++wrong <= 10) {
        ADD_FAILURE() << name << ": no key " << key.value << " at " << key.line << ":" << key.column;
      }
      // Zero is allowed, for a key in a prototype; any other number must be that of a dialog in
      // this map.
      if (key.dialog > map.dialogs.size() && ++wrong <= 10) ADD_FAILURE() << name << ": key in no dialog";
    }
    SourceMap back;
    std::string backName;
    if ((ReadMap(WriteMap(map, name), back, backName) != "" || !(back == map)) && ++wrong <= 10) {
      ADD_FAILURE() << name << ": the dialog map does not read back";
    }
  }
  EXPECT_GT(files, 3);
  // Fewer than the texts' 59 ": dialog": a text of several pieces whose
  // first leaves a brace open holds the rest inside it, where no dialog
  // is defined (34 in all were found when this was written).
  EXPECT_GT(dialogs, 30u);
  EXPECT_GT(keys, 100u);
  EXPECT_EQ(wrong, 0) << "of " << files << " files";
}

}  // namespace
}  // namespace lspcolor::site
