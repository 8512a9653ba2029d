// What the in-memory benchmarks share: the median of their runs, and the
// time of one conversion of the C library (lines or tokens).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/lspcolor.h"

namespace bench {


inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline void Check(lspcolor_status status) {
  if (status == LSPCOLOR_OK) return;
  std::fprintf(stderr, "bench: a conversion failed (status %d)\n", static_cast<int>(status));
  std::exit(1);
}

inline double LinesSeconds(const std::string& text, const lspcolor_options& options) {
  const auto start = std::chrono::steady_clock::now();
  char* out = nullptr;
  size_t length = 0;
  Check(lspcolor_lines_with_options(text.data(), text.size(), &options, &out, &length));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  lspcolor_free(out);
  return seconds;
}

inline double TokensSeconds(const std::string& text, const lspcolor_options& options) {
  const auto start = std::chrono::steady_clock::now();
  lspcolor_token* tokens = nullptr;
  size_t count = 0;
  Check(lspcolor_tokens(text.data(), text.size(), &options, &tokens, &count));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  lspcolor_free(tokens);
  return seconds;
}


}  // namespace bench
