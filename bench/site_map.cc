// The map step in memory: every .lsp file of a folder read first, then
// mapped and written as map data, RUNS times; the median.
//   bench_site_map FOLDER [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "site/map_format.h"
#include "site/site_map.h"

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fputs("Usage: bench_site_map FOLDER [RUNS]\n", stderr);
    return 1;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<std::string> files;
  std::size_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
    if (!entry.is_regular_file() || lspcolor::site::FoldName(entry.path().extension().string()) != ".lsp") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bytes += files.back().size();
  }
  std::vector<double> seconds;
  std::size_t definitions = 0, uses = 0, links = 0, mapBytes = 0;
  for (int run = 0; run < runs; ++run) {
    definitions = uses = links = mapBytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files) {
      lspcolor::site::SourceMap map;
      if (lspcolor::site::MapFileBytes(file, map) != lspcolor::TextProblem::none) continue;
      mapBytes += lspcolor::site::WriteMap(map, "source.lsp").size();
      definitions += map.definitions.size();
      uses += map.uses.size();
      links += map.links.size();
    }
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  std::printf("%zu files, %.1f MB: %zu definitions, %zu uses, %zu links; maps %.1f MB\n", files.size(),
              bytes / 1e6, definitions, uses, links, mapBytes / 1e6);
  std::printf("map and write in memory: %.3f s (median of %d), %.1f MB/s\n", median, runs, bytes / 1e6 / median);
  return 0;
}
