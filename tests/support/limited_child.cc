/*
 * Measures the child's address space after the fork, caps it that much higher, and hands the
 * body's result to the parent as an exit status.
 */
#include "support/limited_child.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace lspcolor::testing {
namespace {

// The process's present address space, from /proc/self/statm (in pages).
std::size_t AddressSpaceInUse() {
  // An unreadable statm counts as 0 pages, which leaves `moreBytes` as the whole limit.
  unsigned long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

int RunWithLittleMemory(std::size_t moreBytes, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlim_t limit = AddressSpaceInUse() + moreBytes;
    const struct rlimit little = {limit, limit};
    // Status 254 can also mean that the limit was refused and `body` never ran.
    if (::setrlimit(RLIMIT_AS, &little) != 0) ::_exit(254);
    ::_exit(body() & 0xFF);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace lspcolor::testing
