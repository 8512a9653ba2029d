// The least a converter that flushes every line must pay: it streams a
// finished page from PAGE to standard output with one write per line,
// assembled in a reused 64 KiB buffer; a longer line goes out in 64 KiB
// blocks, as lspcolor writes it. It reads the page where a converter reads
// its (smaller) source, and it does no conversion at all.
//   floor PAGE > OUTPUT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PAGE\n", argv[0]);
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
  return held > 0 && !WriteAll(line, held) ? 1 : 0;
}
