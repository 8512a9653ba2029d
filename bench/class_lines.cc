// Times the library's lines in class markup, without and with line
// numbers, against its default lines for one file, in memory, in
// alternation (A B C A B C ...), and prints the median seconds of each:
//   class_lines RUNS FILE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "in_memory.h"
#include "lib/lspcolor.h"

namespace {

using bench::Median;

double Seconds(const std::string& text, const lspcolor_options* options) {
  const auto start = std::chrono::steady_clock::now();
  char* out = nullptr;
  size_t length = 0;
  if (lspcolor_lines_with_options(text.data(), text.size(), options, &out, &length) != LSPCOLOR_OK) {
    std::fprintf(stderr, "class_lines: a conversion failed\n");
    std::exit(1);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  lspcolor_free(out);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RUNS FILE\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  std::ifstream file(argv[2], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  lspcolor_options classes = LSPCOLOR_OPTIONS_INIT;
  classes.markup = "class";
  lspcolor_options numbered = classes;
  numbered.line_numbers = 1;
  std::vector<double> font, plain, lines;
  for (int run = 0; run < runs; ++run) {
    font.push_back(Seconds(text, nullptr));
    plain.push_back(Seconds(text, &classes));
    lines.push_back(Seconds(text, &numbered));
  }
  std::printf("%.5f %.5f %.5f\n", Median(font), Median(plain), Median(lines));
  return 0;
}
