// Runs a command several times and prints the median wall time in seconds,
// the largest peak resident size in KiB and the number of failed runs:
//   measure RUNS [--out null|pipe|FILE] [--stdin FILE] -- COMMAND ARGS...
// --out: where standard output goes: /dev/null (the default), a pipe into
// a reader that takes 64 KiB at a time (the time includes its draining),
// or a regular FILE, truncated for every run.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

pid_t StartReader(int readEnd, int writeEnd) {
  pid_t reader = ::fork();
  if (reader == 0) {
    ::close(writeEnd);  // else the reader would wait for itself
    static char buffer[1 << 16];
    while (::read(readEnd, buffer, sizeof buffer) > 0) {
    }
    _exit(0);
  }
  return reader;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUNS [--out null|pipe|FILE] [--stdin FILE] -- COMMAND ARGS...\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* input = nullptr;
  std::string out = "null";
  int first = 2;
  while (first < argc && std::strcmp(argv[first], "--") != 0) {
    if (std::strcmp(argv[first], "--stdin") == 0 && first + 1 < argc) {
      input = argv[first + 1];
    } else if (std::strcmp(argv[first], "--out") == 0 && first + 1 < argc) {
      out = argv[first + 1];
    } else {
      std::fprintf(stderr, "measure: unknown option %s\n", argv[first]);
      return 2;
    }
    first += 2;
  }
  ++first;  // past "--"

  std::vector<double> seconds;
  long peakKiB = 0;
  int failures = 0;
  for (int run = 0; run < runs; ++run) {
    int pipeEnds[2] = {-1, -1};
    if (out == "pipe" && ::pipe(pipeEnds) != 0) return 1;
    auto start = std::chrono::steady_clock::now();
    pid_t reader = out == "pipe" ? StartReader(pipeEnds[0], pipeEnds[1]) : -1;
    pid_t child = ::fork();
    if (child == 0) {
      int sink = out == "pipe"   ? pipeEnds[1]
                 : out == "null" ? ::open("/dev/null", O_WRONLY)
                                 : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(sink, STDOUT_FILENO);
      if (out == "pipe") ::close(pipeEnds[0]);
      if (input) {
        int in = ::open(input, O_RDONLY);
        ::dup2(in, STDIN_FILENO);
      }
      ::execvp(argv[first], argv + first);
      _exit(127);
    }
    if (out == "pipe") {
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    if (reader > 0) ::waitpid(reader, nullptr, 0);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peakKiB = std::max(peakKiB, usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("%.5f %ld %d\n", seconds[seconds.size() / 2], peakKiB, failures);
  return 0;
}
