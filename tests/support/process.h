// Runs the real program as a child process with chosen standard streams,
// environment and limits, and collects what it wrote.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lspcolor::testing {

enum class StandardOutput {
  capture,  // to a file that the result holds
  discard,  // to /dev/null
  devFull,  // every write fails with ENOSPC
  closed,   // descriptor 1 not open at all
  pipeReadThenClosed,  // a pipe whose reader takes `readBeforeClosing` bytes, then quits
  nonBlockingPipeReadSlowly,  // an O_NONBLOCK pipe, read in small pieces with pauses
};

struct ProcessOptions {
  std::vector<std::pair<std::string, std::string>> environment;  // added to a clean one
  std::optional<std::string> standardInput;  // fed through a pipe when set
  StandardOutput standardOutput = StandardOutput::capture;
  std::optional<unsigned long> openFileLimit;  // RLIMIT_NOFILE for the child
  std::optional<unsigned long> addressSpaceLimit;  // RLIMIT_AS, bytes
  std::optional<unsigned long> fileSizeLimit;  // RLIMIT_FSIZE, bytes; SIGXFSZ ignored, so writes fail
  bool closeStandardInputAndError = false;  // descriptors 0 and 2 not open at all
  bool withoutRootPowers = false;  // POSIX: started by root, the child runs as nobody, whom permissions bind
  std::string workingDirectory;  // empty: the test's own
  std::size_t readBeforeClosing = 100;
  unsigned hangGuardSeconds = 120;  // SIGALRM ends a child that runs longer
};

struct ProcessResult {
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string standardOutput;
  std::string standardError;
  long peakResidentKiB = 0;  // the child's largest resident set
};

/// Runs `program` with `arguments` (argv[1...]); argv[0] is `program`.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

}  // namespace lspcolor::testing
