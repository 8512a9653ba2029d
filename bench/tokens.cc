// Times the library's tokens against its lines for one file, in memory, in
// alternation (A B A B ...), and prints the median seconds of each:
//   tokens RUNS FILE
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

template <typename Convert>
double Seconds(Convert&& convert) {
  const auto start = std::chrono::steady_clock::now();
  if (convert() != LSPCOLOR_OK) {
    std::fprintf(stderr, "tokens: a conversion failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
  std::vector<double> lines, tokens;
  for (int run = 0; run < runs; ++run) {
    lines.push_back(Seconds([&] {
      char* out = nullptr;
      size_t length = 0;
      const lspcolor_status status = lspcolor_lines(text.data(), text.size(), &out, &length);
      lspcolor_free(out);
      return status;
    }));
    tokens.push_back(Seconds([&] {
      lspcolor_token* out = nullptr;
      size_t count = 0;
      const lspcolor_status status = lspcolor_tokens(text.data(), text.size(), nullptr, &out, &count);
      lspcolor_free(out);
      return status;
    }));
  }
  std::printf("%.5f %.5f\n", Median(lines), Median(tokens));
  return 0;
}
