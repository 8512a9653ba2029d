// lspcolor-site: a folder of AutoLISP sources as a site of linked pages.
//   lspcolor-site [--jobs N] [--maps MAPS] SOURCE OUTPUT
// One page per .lsp and .dcl file (in any letter case), its source copied
// beside it, one shared stylesheet and an index; OUTPUT is never inside
// SOURCE. The work is site_build.h's; this reads the command line and the
// environment (LSPCOLOR_JOBS; LSPCOLOR_CHARSET, the set of the 8-bit
// sources) and says what the build did.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "text/charset.h"
#include "text/settings.h"
#include "command/messages.h"
#include "command/platform.h"
#include "site/site_build.h"

namespace {

using namespace lspcolor;
namespace fs = std::filesystem;

constexpr int kFailure = 1;
constexpr std::string_view kUsage = "Usage: lspcolor-site [--jobs N] [--maps MAPS] SOURCE OUTPUT\n";
constexpr std::string_view kJobsVariable = "LSPCOLOR_JOBS";

fs::path PathOf(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

bool RefuseJobs(std::string_view named, std::string_view value) {
  std::string line = "lspcolor-site: ";
  line.append(named).append(" is '").append(OneLineSafe(value)).append("', which is not a whole number from 1 to ");
  line.append(std::to_string(site::kMostJobs)).push_back('\n');
  platform::WriteStandardError(line);
  return false;
}

bool StandardErrorIsATerminal() {
#if defined(_WIN32)
  return _isatty(2) != 0;
#else
  return isatty(2) != 0;
#endif
}

// The settings from the command line, the environment's LSPCOLOR_JOBS
// under them; false when they are refused (said on standard error).
bool ReadSettings(const platform::Arguments& arguments, site::BuildSettings& settings) {
  settings.jobs = site::DefaultJobs();
  // The set of the 8-bit sources, for the index's letters and their pages.
  const char* const charset = std::getenv("LSPCOLOR_CHARSET");
  settings.charset = charset == nullptr || IsCharsetAuto(charset) ? "" : charset;
  if (!IsCharsetSetting(settings.charset)) {
    std::string line = "lspcolor-site: LSPCOLOR_CHARSET is '";
    line.append(OneLineSafe(settings.charset)).append("', which is ").append(FindSetting("charset")->refusal);
    line.push_back('\n');
    platform::WriteStandardError(line);
    return false;
  }
  if (const char* jobs = std::getenv(std::string(kJobsVariable).c_str()); jobs != nullptr && *jobs != '\0') {
    if (!site::ParseJobs(jobs, settings.jobs)) return RefuseJobs(kJobsVariable, jobs);
  }
  std::vector<std::string_view> operands;
  for (int at = 1; at < arguments.count; ++at) {
    const std::string_view argument = arguments.opened[at];
    std::string_view option = argument;
    std::string_view value;
    bool hasValue = false;
    if (const std::size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
      option = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      hasValue = true;
    } else if (argument.starts_with("-j") && argument.size() > 2) {
      option = "-j";
      value = argument.substr(2);
      hasValue = true;
    }
    if (option == "--jobs" || option == "-j" || option == "--maps") {
      if (!hasValue) {
        if (at + 1 == arguments.count) {
          platform::WriteStandardError(kUsage);
          return false;
        }
        value = arguments.opened[++at];
      }
      if (option == "--maps") {
        settings.maps = PathOf(value);
      } else if (!site::ParseJobs(value, settings.jobs)) {
        return RefuseJobs(option, value);
      }
    } else if (argument.starts_with("-") && argument != "-") {
      platform::WriteStandardError(kUsage);
      return false;
    } else {
      operands.push_back(argument);
    }
  }
  if (operands.size() != 2) {
    platform::WriteStandardError(kUsage);
    return false;
  }
  settings.source = PathOf(operands[0]);
  settings.output = PathOf(operands[1]);
  settings.progress = StandardErrorIsATerminal();
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
#if defined(__GLIBC__)
  // Each job makes and drops pages of every size; glibc would give the
  // memory back after each, and the jobs would wait on each other's page
  // faults. Kept up to 64 MiB an arena, they don't.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
  try {
    const platform::Arguments arguments = platform::ReadArguments(argc, argv);
    site::BuildSettings settings;
    if (!ReadSettings(arguments, settings)) return kFailure;
    site::BuildReport report;
    const int status = site::BuildSite(settings, report);
    if (report.pagesWritten + report.pagesUnchanged + report.pagesRemoved != 0) {
      std::string line = "lspcolor-site: ";
      line.append(site::DescribeReport(report)).push_back('\n');
      if (platform::WriteStandardOutput(line) != 0) return kFailure;
    }
    return status;
  } catch (const std::bad_alloc&) {
    platform::WriteStandardError("lspcolor-site: out of memory\n");
    return kFailure;
  } catch (const std::exception& error) {
    // A file system call that gave up (a path too long for the system,
    // say): said, not a crash.
    std::string line = "lspcolor-site: ";
    line.append(OneLineSafe(error.what())).push_back('\n');
    platform::WriteStandardError(line);
    return kFailure;
  }
}
