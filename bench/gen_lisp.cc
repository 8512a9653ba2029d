// Writes realistic AutoLISP text of a given size, the same for the same
// seed: routines with comments, strings, numbers, keywords and nested lists,
// CR LF line ends.
//   gen_lisp BYTES [SEED] > file.lsp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Random {
  std::uint64_t state;
  std::uint64_t Next() {  // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  template <class T>
  const T& Pick(const std::vector<T>& items) { return items[Below(items.size())]; }
};

const std::vector<std::string> kFunctions = {
    "setq", "if", "cond", "while", "repeat", "foreach", "car", "cdr", "cadr", "cons", "list",
    "append", "assoc", "strcat", "substr", "strlen", "itoa", "rtos", "atof", "polar", "distance",
    "entget", "entmake", "ssget", "sslength", "ssname", "getpoint", "getreal", "getstring",
    "command", "princ", "mapcar", "lambda", "nth", "member", "vl-string-search", "vla-get-Name",
    "+", "-", "*", "/", "=", "<", ">", "1+", "and", "or", "not"};
const std::vector<std::string> kNames = {"pt", "ent", "elist", "lay", "ss", "i", "n", "txt", "ang",
                                         "dist", "base", "x_1", "old-echo", "*error*", "p1", "p2"};
const std::vector<std::string> kStrings = {"\\nSelect objects: ", "LAYER", "_.LINE", "0", "CMDECHO",
                                           "Done.", "\\nEnter a value <1.0>: ", "A&B <tag>", "C:\\\\Temp\\\\x.dwg",
                                           "say \\\"hi\\\""};
const std::vector<std::string> kComments = {"; loop over the selection", ";; restore the old settings",
                                            ";;; ---------------------------------------------",
                                            "; a < b && c > d", "; see \"manual\" page 12 #3"};

void Expression(Random& random, int depth, std::string& out) {
  out += "(" + random.Pick(kFunctions);
  std::size_t arguments = 1 + random.Below(4);
  for (std::size_t i = 0; i < arguments; ++i) {
    out += ' ';
    std::size_t kind = random.Below(depth > 3 ? 4 : 6);
    switch (kind) {
      case 0: out += random.Pick(kNames); break;
      case 1: out += std::to_string(random.Below(1000)); break;
      case 2: out += std::to_string(random.Below(100)) + "." + std::to_string(random.Below(1000)); break;
      case 3: out += "\"" + random.Pick(kStrings) + "\""; break;
      default: Expression(random, depth + 1, out); break;
    }
  }
  out += ")";
}

void Routine(Random& random, std::string& out) {
  out += random.Pick(kComments) + "\r\n";
  out += "(defun c:cmd" + std::to_string(random.Below(10000)) + " (/ " + random.Pick(kNames) + " " +
         random.Pick(kNames) + ")\r\n";
  std::size_t statements = 3 + random.Below(12);
  for (std::size_t i = 0; i < statements; ++i) {
    out += "  ";
    Expression(random, 0, out);
    if (random.Below(4) == 0) out += "  " + random.Pick(kComments);
    out += "\r\n";
  }
  out += "  (princ)\r\n)\r\n\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s BYTES [SEED]\n", argv[0]);
    return 2;
  }
  const std::size_t target = std::strtoull(argv[1], nullptr, 10);
  Random random{argc > 2 ? std::strtoull(argv[2], nullptr, 10) | 1 : 0x9E3779B97F4A7C15ull};
  std::string out;
  std::size_t written = 0;
  while (written < target) {
    out.clear();
    Routine(random, out);
    if (out.size() > target - written) out.resize(target - written);
    std::fwrite(out.data(), 1, out.size(), stdout);
    written += out.size();
  }
  return 0;
}
