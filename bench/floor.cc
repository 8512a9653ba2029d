// The least a converter that flushes every line must pay: one write per
// page line, of that line's length, from memory that is already there; a
// line longer than 64 KiB goes out in 64 KiB blocks (lspcolor's blocks are
// at most that size). It does no conversion and reads no page: it is given
// the page's line lengths (`prepare lengths`, a small file of runs), so the
// bytes it writes are filler, not the page.
//   floor [--source SOURCE] LENGTHS > OUTPUT
// --source first reads SOURCE whole into memory, as lspcolor must before it
// writes its first line (into a fresh block, with huge pages asked for, as
// lspcolor reads it): the floor of any converter that reads the whole
// source first.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBlock = 64 * 1024;

bool WriteAll(const char* from, size_t size) {
  while (size > 0) {
    ssize_t wrote = ::write(STDOUT_FILENO, from, size);
    if (wrote <= 0) return false;
    from += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// Returns the block, kept until the end as lspcolor keeps its source.
char* ReadWhole(const char* path) {
  int fd = ::open(path, O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) return nullptr;
  const size_t size = static_cast<size_t>(info.st_size) + 1;
  char* block = static_cast<char*>(std::malloc(size));
  if (block == nullptr) return nullptr;
  constexpr uintptr_t kHuge = 2u << 20;
  const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  size_t used = 0;
  for (ssize_t got; (got = ::read(fd, block + used, size - used < 262144 ? size - used : 262144)) > 0;) {
    used += static_cast<size_t>(got);
  }
  ::close(fd);
  return block;
}

// One page line of `length` bytes: one write, or 64 KiB blocks.
bool WriteLineOf(uint64_t length, const char* filler) {
  for (; length > kBlock; length -= kBlock) {
    if (!WriteAll(filler, kBlock)) return false;
  }
  return WriteAll(filler, static_cast<size_t>(length));
}

}  // namespace

int main(int argc, char** argv) {
  char* source = nullptr;
  if (argc >= 3 && std::strcmp(argv[1], "--source") == 0) {
    source = ReadWhole(argv[2]);
    if (source == nullptr) return 1;
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--source SOURCE] LENGTHS\n", argv[0]);
    return 2;
  }
  // The runs are small next to the source: a pair per run of equal lengths.
  char* runs = ReadWhole(argv[1]);
  if (runs == nullptr) return 1;
  struct stat info {};
  if (::stat(argv[1], &info) != 0) return 1;
  static char filler[kBlock];
  std::memset(filler, 'x', sizeof filler);
  bool failed = false;
  for (off_t at = 0; !failed && at + 16 <= info.st_size; at += 16) {
    uint64_t run[2];
    std::memcpy(run, runs + at, sizeof run);
    for (uint64_t n = 0; n < run[1] && !failed; ++n) failed = !WriteLineOf(run[0], filler);
  }
  std::free(runs);
  std::free(source);
  return failed ? 1 : 0;
}
