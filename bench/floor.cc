// The least any correct converter can do: write a finished page with one
// write call per line, as lspcolor does.
//   floor PAGE > /dev/null
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PAGE\n", argv[0]);
    return 2;
  }
  int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  std::string page;
  char buffer[1 << 16];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) page.append(buffer, static_cast<size_t>(got));
  ::close(fd);

  const char* at = page.data();
  const char* end = at + page.size();
  while (at < end) {
    const char* lineFeed = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    const char* next = lineFeed ? lineFeed + 1 : end;
    for (const char* p = at; p < next;) {
      ssize_t wrote = ::write(STDOUT_FILENO, p, static_cast<size_t>(next - p));
      if (wrote <= 0) return 1;
      p += wrote;
    }
    at = next;
  }
  return 0;
}
