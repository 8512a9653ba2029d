// The whole run of lspcolor-site: a folder of sources read and mapped on
// several threads, the site made (site_pages.h), and its files written,
// on a second run into the same output only those whose bytes changed.
// The output keeps a state file (kStateFile) of each source's size, time
// and map, so that an unchanged source is not read again unless its page
// must be made anew (its links moved).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace lspcolor::site {

/// The state of the last build, in the output folder.
inline constexpr std::string_view kStateFile = ".lspcolor-site-state";

/// The most jobs a run takes.
inline constexpr unsigned kMostJobs = 1024;

struct BuildSettings {
  std::filesystem::path source;
  std::filesystem::path output;
  std::filesystem::path maps;  // empty, or a folder of maps (SOURCE.lsp.map) made by lspcolor-site-map
  unsigned jobs = 1;
  bool progress = false;  // a progress line on standard error, rewritten in place
  std::string charset;    // the label of the 8-bit sources' set (LSPCOLOR_CHARSET), or empty
};

/// What a build did, for its closing line.
struct BuildReport {
  std::size_t pagesWritten = 0;    // the index counts as a page
  std::size_t pagesUnchanged = 0;
  std::size_t pagesRemoved = 0;
  std::size_t skipped = 0;         // sources with no page
};

/// The jobs of a run when nothing says otherwise: one per core.
unsigned DefaultJobs();

/// The number of jobs `text` names ("1" to kMostJobs, decimal), into
/// `jobs`; false, leaving it, for anything else.
bool ParseJobs(std::string_view text, unsigned& jobs);

/// "3 pages written, 1781 unchanged, 1 removed", with the skipped sources
/// when there are any.
std::string DescribeReport(const BuildReport& report);

/// Builds the site of `settings.source` into `settings.output`: each
/// problem one line on standard error, prefixed "lspcolor-site: ". Returns
/// 0, or 1 when a source was skipped, a file could not be written, or the
/// run was refused (then nothing is written). Throws std::bad_alloc.
int BuildSite(const BuildSettings& settings, BuildReport& report);

}  // namespace lspcolor::site
