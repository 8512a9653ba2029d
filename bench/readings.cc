// Times the autolisp reading against the classic one in the library, in
// memory, for one file: the FONT lines, the class markup lines and the
// tokens of each, in alternation (classic, autolisp, classic, ...), and
// prints the median seconds of each, classic before autolisp:
//   readings RUNS FILE
// -> font-classic font-autolisp class-classic class-autolisp tokens-classic tokens-autolisp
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

using bench::LinesSeconds;
using bench::Median;
using bench::TokensSeconds;


int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RUNS FILE\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  std::ifstream file(argv[2], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  lspcolor_options classic = LSPCOLOR_OPTIONS_INIT;
  lspcolor_options autolisp = classic;
  autolisp.syntax = "autolisp";
  lspcolor_options classicClasses = classic;
  classicClasses.markup = "class";
  lspcolor_options autolispClasses = autolisp;
  autolispClasses.markup = "class";
  std::vector<double> seconds[6];
  for (int run = 0; run < runs; ++run) {
    seconds[0].push_back(LinesSeconds(text, classic));
    seconds[1].push_back(LinesSeconds(text, autolisp));
    seconds[2].push_back(LinesSeconds(text, classicClasses));
    seconds[3].push_back(LinesSeconds(text, autolispClasses));
    seconds[4].push_back(TokensSeconds(text, classic));
    seconds[5].push_back(TokensSeconds(text, autolisp));
  }
  for (const std::vector<double>& each : seconds) std::printf("%.5f ", Median(each));
  std::printf("\n");
  return 0;
}
