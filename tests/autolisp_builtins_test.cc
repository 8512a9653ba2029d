// The list of AutoLISP's built-in names that the autolisp reading marks
// (src/lexers/autolisp_builtins.txt): its format, and the corpus' evidence
// for it, found by a small reading of the source that is the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "highlight/keywords.h"
#include "support/temp_dir.h"

namespace lspcolor::testing {
namespace {

// Every name that starts with one of these is a built-in without a line of
// the list: the ActiveX bridge makes vla- names per method and property.
constexpr std::string_view kBuiltinPrefixes[] = {"vl-", "vlax-", "vlr-", "vla-"};

bool HasBuiltinPrefix(std::string_view name) {
  for (std::string_view prefix : kBuiltinPrefixes) {
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

bool IsConstant(std::string_view name) { return name == "t" || name == "nil"; }

// A name with a ":" after its first byte is a library's: atlisp's @:prompt,
// entity:getdxf, string:to-list, Lee Mac's LM:..., the commands c:NAME. No
// AutoLISP built-in has one (:vlax-true starts with it).
bool IsPackageName(std::string_view name) { return name.find(':', 1) != std::string_view::npos; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lower;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An integer or a real as the AutoLISP reader takes it: 12, -3, +4, 2.5,
// .5, 1., -1.5e-3, 1e3 (and not 1+, 2pi, 1e3d).
bool ReadsAsNumber(std::string_view symbol) {
  std::size_t at = 0;
  if (at < symbol.size() && (symbol[at] == '+' || symbol[at] == '-')) ++at;
  std::size_t digits = 0;
  while (at < symbol.size() && IsDigit(symbol[at])) ++at, ++digits;
  if (at < symbol.size() && symbol[at] == '.') {
    ++at;
    while (at < symbol.size() && IsDigit(symbol[at])) ++at, ++digits;
  }
  if (digits == 0) return false;
  if (at < symbol.size() && (symbol[at] == 'e' || symbol[at] == 'E')) {
    ++at;
    if (at < symbol.size() && (symbol[at] == '+' || symbol[at] == '-')) ++at;
    std::size_t exponentDigits = 0;
    while (at < symbol.size() && IsDigit(symbol[at])) ++at, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return at == symbol.size();
}

struct ListedName {
  std::size_t line;
  std::string name;
};

// The name lines of the list file, with their line numbers; comments and
// empty lines left out, nothing else mended.
std::vector<ListedName> ReadListedNames(const std::string& text) {
  std::vector<ListedName> names;
  std::size_t lineNumber = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    ++lineNumber;
    if (!line.empty() && line[0] != ';') names.push_back({lineNumber, line});
    start = end + 1;
  }
  return names;
}

std::string ListText() {
  const std::filesystem::path path = LSPCOLOR_AUTOLISP_BUILTINS;
  if (!std::filesystem::is_regular_file(path)) ADD_FAILURE() << "no list of built-in names at " << path;
  return ReadFileBytes(path);
}

std::set<std::string> ListedSet() {
  std::set<std::string> names;
  for (const ListedName& listed : ReadListedNames(ListText())) names.insert(listed.name);
  return names;
}

// What is wrong with one name line, or "" when nothing is.
std::string NameProblem(std::string_view name) {
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte >= 0x7F) return "holds a blank, a control byte or a byte beyond ASCII";
    if (c >= 'A' && c <= 'Z') return "is not lower case";
    if (c == '(' || c == ')' || c == '\'' || c == '"' || c == ';') return "holds a byte that ends a symbol";
  }
  if (ReadsAsNumber(name)) return "reads as a number";
  if (HasBuiltinPrefix(name)) return "is covered by a prefix";
  if (IsConstant(name)) return "is a constant";
  if (IsPackageName(name)) return "holds a ':' after its first byte, as only libraries' names do";
  return "";
}

TEST(AutolispBuiltins, ListHasOneLowerCaseNameALine) {
  const std::string text = ListText();
  std::string problems;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80 || (byte < ' ' && byte != '\n')) {
      problems += "byte " + std::to_string(at) + " is not plain ASCII text\n";
      break;
    }
  }
  const std::vector<ListedName> names = ReadListedNames(text);
  std::map<std::string, std::size_t> firstLine;
  for (const ListedName& listed : names) {
    const std::string problem = NameProblem(listed.name);
    if (!problem.empty()) problems += "line " + std::to_string(listed.line) + " '" + listed.name + "' " + problem + "\n";
    const auto [first, isNew] = firstLine.emplace(listed.name, listed.line);
    if (!isNew) {
      problems += "line " + std::to_string(listed.line) + " '" + listed.name + "' is listed on line " +
                  std::to_string(first->second) + " already\n";
    }
  }
  EXPECT_EQ(problems, "");
  EXPECT_GT(names.size(), 200u) << "the list is nearly empty";
}

// The rules the format check holds every name to, on names that break one.
TEST(AutolispBuiltins, NameProblemsAreFound) {
  const struct {
    std::string_view name;
    std::string_view problem;
  } cases[] = {
      {"write-line", ""},
      {"1+", ""},
      {"/=", ""},
      {":vlax-true", ""},
      {"Princ", "is not lower case"},
      {"atoms-family(*", "holds a byte that ends a symbol"},
      {"get tile", "holds a blank, a control byte or a byte beyond ASCII"},
      {"princ\r", "holds a blank, a control byte or a byte beyond ASCII"},
      {"-1.5e-3", "reads as a number"},
      {".5", "reads as a number"},
      {"vla-get-name", "is covered by a prefix"},
      {"nil", "is a constant"},
      {"c:mycmd", "holds a ':' after its first byte, as only libraries' names do"},
  };
  for (const auto& [name, problem] : cases) EXPECT_EQ(NameProblem(name), problem) << name;
  for (std::string_view symbol : {"2pi", "1e3d", "1+", "-", "e3", "."}) EXPECT_FALSE(ReadsAsNumber(symbol)) << symbol;
}

// The classic table's names, mended: none is lost. Three of its entries
// are no names but the pieces that the classic reading cuts write-line,
// read-line, write-char and read-char into.
TEST(AutolispBuiltins, ListKeepsTheClassicTablesNames) {
  const std::set<std::string> listed = ListedSet();
  std::string missing;
  for (std::string_view classic : KeywordNames()) {
    std::string name = Lower(classic.substr(0, classic.find('(')));  // "atoms-family(*"
    if (name == "line" || name == "write" || name == "char") continue;
    if (!listed.contains(name)) missing += " " + name;
  }
  EXPECT_EQ(missing, "") << "classic names missing from the list";
}

// The calls (the first element of a list, folded to lower case) and the
// names defined by defun or defun-q in one text. Strings run to the next
// unescaped '"'; comments are ';' to the line's end and ';|' to '|;'. What
// is data and not a call is skipped: a quoted list, (quote ...), and the
// parameter lists of defun, defun-q and lambda. A head that reads as a
// number is data too.
struct Reading {
  std::unordered_map<std::string, std::size_t> calls;  // by spelling, as written
  std::unordered_set<std::string> defined;              // lower case
};

bool EndsSymbol(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '(' || c == ')' ||
         c == '\'' || c == '"' || c == ';';
}

Reading ReadCallsAndDefinitions(std::string_view text) {
  enum class Expect { anything, definedName, skippedList };
  Reading reading;
  Expect expect = Expect::anything;
  bool atHead = false;        // the next symbol is the first in its list
  std::size_t skipDepth = 0;  // > 0 inside a skipped list
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == ';') {
      const bool block = at + 1 < text.size() && text[at + 1] == '|';
      const std::size_t end = block ? text.find("|;", at + 2) : text.find('\n', at);
      at = end == std::string_view::npos ? text.size() : end + (block ? 2 : 0);
    } else if (c == '"') {
      ++at;
      while (at < text.size() && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
      ++at;
      expect = Expect::anything;
      atHead = false;
    } else if (c == '(') {
      ++at;
      if (skipDepth > 0 || expect == Expect::skippedList) {
        ++skipDepth;
      } else {
        atHead = true;
      }
      expect = Expect::anything;
    } else if (c == ')') {
      ++at;
      if (skipDepth > 0) --skipDepth;
      expect = Expect::anything;
      atHead = false;
    } else if (c == '\'') {
      ++at;
      if (skipDepth == 0) expect = Expect::skippedList;
      atHead = false;
    } else if (EndsSymbol(c)) {
      ++at;
    } else {
      const std::size_t start = at;
      while (at < text.size() && !EndsSymbol(text[at])) ++at;
      const std::string_view symbol = text.substr(start, at - start);
      if (skipDepth > 0) continue;
      const std::string name = Lower(symbol);
      if (expect == Expect::definedName) {
        reading.defined.insert(name);
        expect = Expect::skippedList;  // the parameters
      } else if (atHead && !ReadsAsNumber(symbol)) {
        ++reading.calls[std::string(symbol)];
        expect = name == "defun" || name == "defun-q"          ? Expect::definedName
                 : name == "lambda" || name == "quote"          ? Expect::skippedList
                                                                : Expect::anything;
      } else {
        expect = Expect::anything;
      }
      atHead = false;
    }
  }
  return reading;
}

// " name (3 files)", as the failure messages list names.
std::string NameAndFiles(std::string_view name, std::size_t files) {
  std::string entry = " ";
  entry.append(name).append(" (").append(std::to_string(files)).append(files == 1 ? " file)" : " files)");
  return entry;
}

std::string Joined(const std::set<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

TEST(AutolispBuiltins, ReadingFindsCallsAndDefinitions) {
  const struct {
    std::string_view text;
    std::string_view calls;
    std::string_view defined;
  } cases[] = {
      {"(setq a '(foo (bar)) b (QUOTE (baz)) c 'sym)(car c)", "QUOTE car setq", ""},
      {"(defun My:Fn (x / y) (princ \"(no \\\"(call\") ;(nor this\n ;|(nor\n(this)|; (1+ x))", "1+ defun princ", "my:fn"},
      {"( defun-q ;| c |; Name () (lambda (p q) (cdr p)))", "cdr defun-q lambda", "name"},
      {"(cond ((= a 1) (-1.5e-3)) (T (12 3) (1e3d)))", "1e3d = T cond", ""},
      {"(alert \"open string ( (not read", "alert", ""},
      {"; (commented)\n(vla-get-Name obj) ;| (unclosed", "vla-get-Name", ""},
  };
  for (const auto& [text, calls, defined] : cases) {
    const Reading reading = ReadCallsAndDefinitions(text);
    std::set<std::string> called;
    for (const auto& [name, count] : reading.calls) called.insert(name);
    EXPECT_EQ(Joined(called), calls) << text;
    EXPECT_EQ(Joined({reading.defined.begin(), reading.defined.end()}), defined) << text;
  }
}

// The corpus in the test's reading: per lower-case name, the calls, the
// files that call it and the files that define it.
struct Evidence {
  std::size_t files = 0;
  std::size_t calls = 0;
  std::size_t classicExactCalls = 0;  // the head spelt as one of the classic table's names
  std::map<std::string, std::size_t> callsOf, callingFiles, definingFiles;
};

Evidence ReadCorpus(const std::filesystem::path& corpus) {
  const std::set<std::string_view> classic(KeywordNames().begin(), KeywordNames().end());
  Evidence evidence;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lsp") continue;
    ++evidence.files;
    const Reading reading = ReadCallsAndDefinitions(ReadFileBytes(entry.path()));
    std::set<std::string> called;
    for (const auto& [spelling, count] : reading.calls) {
      const std::string name = Lower(spelling);
      evidence.calls += count;
      evidence.callsOf[name] += count;
      if (classic.contains(spelling)) evidence.classicExactCalls += count;
      called.insert(name);
    }
    for (const std::string& name : called) ++evidence.callingFiles[name];
    for (const std::string& name : reading.defined) ++evidence.definingFiles[name];
  }
  return evidence;
}

// A name called in this many files is in common use; below it, the names
// called and defined nowhere are mostly one program's helpers and the
// heads of data lists (rectang, h, str in 5 files each), which say nothing
// about AutoLISP.
constexpr std::size_t kManyFiles = 10;

// Called in kManyFiles or more files and defined in none, yet no built-in:
// each is a helper of one of the corpus' collections whose definition
// lies outside the corpus (all its calls are in one repository).
struct NotBuiltIn {
  std::string_view name;
  std::string_view reason;
};
constexpr NotBuiltIn kNotBuiltIn[] = {
    {"executescript", "runs VBScript text; a helper of one collection, defined in a file it does not hold"},
    {"settext", "sets a text's value; a helper of the same collection, defined outside it"},
    {"e2o", "entity name to ActiveX object; from atlisp's base library, which the corpus lacks"},
    {"sleep", "waits some seconds; from atlisp's base library, which the corpus lacks"},
};

// Every name called in many files and defined in none is a built-in, a
// constant, a library's name with a ':', or judged above; and those judged
// above still stand where the table says.
TEST(AutolispBuiltins, CommonCallsAreBuiltinsRealAutoLispFiles) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  const std::set<std::string> listed = ListedSet();
  const Evidence evidence = ReadCorpus(corpus);
  std::map<std::string_view, std::string_view> judged;
  for (const auto& [name, reason] : kNotBuiltIn) judged.emplace(name, reason);

  std::string unexplained, staleJudgements;
  for (const auto& [name, files] : evidence.callingFiles) {
    if (files < kManyFiles || evidence.definingFiles.contains(name)) continue;
    if (listed.contains(name) || HasBuiltinPrefix(name) || IsConstant(name) || IsPackageName(name)) continue;
    if (!judged.contains(name)) unexplained += NameAndFiles(name, files);
  }
  for (const auto& [name, reason] : kNotBuiltIn) {
    const auto calling = evidence.callingFiles.find(std::string(name));
    const std::size_t files = calling == evidence.callingFiles.end() ? 0 : calling->second;
    if (files < kManyFiles || evidence.definingFiles.contains(std::string(name)) || listed.contains(std::string(name))) {
      staleJudgements.append(" ").append(name);
    }
  }
  EXPECT_EQ(unexplained, "") << "called in " << kManyFiles
                             << " or more files and defined in none, but neither listed nor judged";
  EXPECT_EQ(staleJudgements, "") << "judged not built-in, but now listed, defined, or rarely called";

  std::size_t listedCalls = 0, prefixedCalls = 0, constantCalls = 0, listedNamesCalled = 0;
  for (const auto& [name, count] : evidence.callsOf) {
    if (listed.contains(name)) {
      listedCalls += count;
      ++listedNamesCalled;
    }
    if (HasBuiltinPrefix(name)) prefixedCalls += count;
    if (IsConstant(name)) constantCalls += count;
  }
  EXPECT_GT(evidence.files, 0u);
  std::printf("%zu files, %zu calls of %zu names: %zu to %zu of the %zu listed names, %zu to prefixed names "
              "(%.1f%% of all calls built-in), %zu to t or nil; the classic table's names, spelt exactly: %zu calls\n",
              evidence.files, evidence.calls, evidence.callsOf.size(), listedCalls, listedNamesCalled, listed.size(),
              prefixedCalls, 100.0 * static_cast<double>(listedCalls + prefixedCalls) / static_cast<double>(evidence.calls),
              constantCalls, evidence.classicExactCalls);
}

// A built-in is rarely defined by a program; a listed name that more than
// this many files define is more likely a library's function than
// AutoLISP's. (Programs that redefine a built-in exist: two define or, two
// sin, one foreach, one textbox.) *error* and s::startup are not listed for
// this reason: programs are meant to define them.
constexpr std::size_t kMostDefiningFiles = 3;

TEST(AutolispBuiltins, ListedNamesAreRarelyDefinedRealAutoLispFiles) {
  const std::filesystem::path corpus = LSPCOLOR_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  const Evidence evidence = ReadCorpus(corpus);
  std::string often, sometimes;
  for (const std::string& name : ListedSet()) {
    const auto defining = evidence.definingFiles.find(name);
    if (defining == evidence.definingFiles.end()) continue;
    (defining->second > kMostDefiningFiles ? often : sometimes) += NameAndFiles(name, defining->second);
  }
  EXPECT_EQ(often, "") << "listed names that more than " << kMostDefiningFiles << " corpus files define";
  std::printf("listed names that some corpus files define:%s\n", sometimes.c_str());
}

}  // namespace
}  // namespace lspcolor::testing
