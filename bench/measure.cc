// Runs a command several times with standard output on /dev/null and
// prints the median wall time in seconds and the largest peak resident size
// in KiB:  measure RUNS [--stdin FILE] -- COMMAND ARGS...
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUNS [--stdin FILE] -- COMMAND ARGS...\n", argv[0]);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  const char* input = nullptr;
  int first = 2;
  if (std::strcmp(argv[first], "--stdin") == 0) {
    input = argv[first + 1];
    first += 2;
  }
  if (std::strcmp(argv[first], "--") == 0) ++first;

  std::vector<double> seconds;
  long peakKiB = 0;
  int failures = 0;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child == 0) {
      int out = ::open("/dev/null", O_WRONLY);
      ::dup2(out, STDOUT_FILENO);
      if (input) {
        int in = ::open(input, O_RDONLY);
        ::dup2(in, STDIN_FILENO);
      }
      ::execvp(argv[first], argv + first);
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peakKiB = std::max(peakKiB, usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("%.4f %ld %d\n", seconds[seconds.size() / 2], peakKiB, failures);
  return 0;
}
