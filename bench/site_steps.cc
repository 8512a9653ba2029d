// The steps of a site in memory, one after the other on one thread, with
// the peak resident memory after each: the map step (every .lsp file of a
// folder read and mapped, the maps kept), the reduce step (MakeSite), and
// the index page; then one source page.
//   bench_site_steps FOLDER
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "site/site_map.h"
#include "site/site_pages.h"

namespace {

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace lspcolor::site;
  if (argc != 2) {
    std::fputs("Usage: bench_site_steps FOLDER\n", stderr);
    return 1;
  }
  const long atStart = PeakKiB();
  auto start = std::chrono::steady_clock::now();
  std::vector<SiteSource> sources;
  std::size_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
    if (!entry.is_regular_file() || FoldName(entry.path().extension().string()) != ".lsp") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SiteSource source;
    source.path = std::filesystem::relative(entry.path(), argv[1]).generic_string();
    source.size = text.size();
    source.readable = MapFileBytes(text, source.map) == lspcolor::TextProblem::none;
    bytes += text.size();
    sources.push_back(std::move(source));
  }
  std::printf("map step: %zu files, %.1f MB, %.2f s; peak %ld KiB (%ld at start)\n", sources.size(), bytes / 1e6,
              SecondsSince(start), PeakKiB(), atStart);
  start = std::chrono::steady_clock::now();
  const Site site = MakeSite(std::move(sources));
  std::printf("reduce step: %zu names defined, %.2f s; peak %ld KiB\n", site.definitions.size(), SecondsSince(start),
              PeakKiB());
  start = std::chrono::steady_clock::now();
  const std::string index = IndexPage(site);
  std::printf("index page: %.1f MB, %.2f s; peak %ld KiB\n", index.size() / 1e6, SecondsSince(start), PeakKiB());
  return 0;
}
