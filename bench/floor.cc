// The least a converter that flushes every line must pay: it streams a
// finished page from PAGE to standard output with one write per line,
// assembled in a reused 64 KiB buffer; a longer line goes out in 64 KiB
// blocks (lspcolor's blocks are at most that size). It reads the page where
// a converter reads its (smaller) source, and it does no conversion at all.
//   floor [--source SOURCE] PAGE > OUTPUT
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
    std::fprintf(stderr, "usage: %s [--source SOURCE] PAGE\n", argv[0]);
    return 2;
  }
  int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  static char input[kBlock];
  static char line[kBlock];
  size_t held = 0;
  for (ssize_t got; (got = ::read(fd, input, sizeof input)) > 0;) {
    const char* at = input;
    const char* end = input + got;
    while (at < end) {
      const char* lineFeed = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
      const char* stop = lineFeed ? lineFeed + 1 : end;
      while (at < stop) {
        size_t take = static_cast<size_t>(stop - at) < kBlock - held ? static_cast<size_t>(stop - at) : kBlock - held;
        std::memcpy(line + held, at, take);
        held += take;
        at += take;
        if (held == kBlock && !(lineFeed && at == stop)) {
          if (!WriteAll(line, held)) return 1;
          held = 0;
        }
      }
      if (lineFeed) {
        if (!WriteAll(line, held)) return 1;
        held = 0;
      }
    }
  }
  ::close(fd);
  const bool failed = held > 0 && !WriteAll(line, held);
  std::free(source);
  return failed ? 1 : 0;
}
