// Makes benchmark inputs from real AutoLISP files.
//   prepare text FILE...    each file up to its own first NUL (where its
//                           text ends), one after the other
//   prepare code-line       standard input as one long line of code: each
//                           comment removed (a ";" outside strings to the
//                           line end), every CR and LF turned into a blank
//   prepare lengths         the line lengths of the page on standard input
//                           (line ends included, a last line without one
//                           too), as runs of equal lengths: pairs of 64-bit
//                           native integers, length then count; what the
//                           floor (floor.cc) writes
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int Text(int count, char** files) {
  for (int i = 0; i < count; ++i) {
    std::ifstream in(files[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "prepare: can't read %s\n", files[i]);
      return 1;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fwrite(bytes.data(), 1, std::strlen(bytes.c_str()), stdout);
  }
  return 0;
}

// The highlighter's own rules for where strings and comments are, so that
// what is left is code as it reads it.
int CodeLine() {
  bool inString = false;
  bool inComment = false;
  int backslashes = 0;
  for (int c; (c = std::getchar()) != EOF;) {
    if (c == '\n' || c == '\r') {
      inComment = false;
      backslashes = 0;
      std::putchar(' ');
      continue;
    }
    if (inComment) continue;
    if (c == ';' && !inString) {
      inComment = true;
      continue;
    }
    if (c == '"' && (backslashes != 1)) inString = !inString;
    backslashes = c == '\\' ? backslashes + 1 : 0;
    std::putchar(c);
  }
  return 0;
}

void PutRun(std::uint64_t length, std::uint64_t count) {
  const std::uint64_t run[2] = {length, count};
  std::fwrite(run, sizeof run, 1, stdout);
}

int Lengths() {
  std::uint64_t length = 0, runLength = 0, runCount = 0;
  auto endLine = [&] {
    if (runCount > 0 && length != runLength) {
      PutRun(runLength, runCount);
      runCount = 0;
    }
    runLength = length;
    ++runCount;
    length = 0;
  };
  static char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    for (const char* at = buffer; at < buffer + got;) {
      const void* lineFeed = std::memchr(at, '\n', static_cast<std::size_t>(buffer + got - at));
      const char* stop = lineFeed ? static_cast<const char*>(lineFeed) + 1 : buffer + got;
      length += static_cast<std::uint64_t>(stop - at);
      at = stop;
      if (lineFeed) endLine();
    }
  }
  if (length > 0) endLine();
  if (runCount > 0) PutRun(runLength, runCount);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "text") == 0) return Text(argc - 2, argv + 2);
  if (argc == 2 && std::strcmp(argv[1], "code-line") == 0) return CodeLine();
  if (argc == 2 && std::strcmp(argv[1], "lengths") == 0) return Lengths();
  std::fprintf(stderr, "usage: %s text FILE... | %s code-line|lengths < IN > OUT\n", argv[0], argv[0]);
  return 2;
}
