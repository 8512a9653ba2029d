#include "driver/messages.h"

#include <cstdlib>
#include <cstring>

#include "driver/platform.h"
#include "highlight/entities.h"

namespace lspcolor {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// Hands `text` to `put` in pieces as it may stand in one line: runs of its
// own bytes, and "\xHH" for each control byte.
template <typename Put>
void ForEachOneLinePiece(std::string_view text, Put put) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!IsControl(byte)) continue;
    put(text.substr(start, i - start));
    const char hex[4] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    put(std::string_view(hex, sizeof hex));
    start = i + 1;
  }
  put(text.substr(start));
}

// A message collected in a fixed buffer and written to standard error in
// as few writes as it fits in (one for any usual name): nothing allocated.
struct ErrorLine {
  char bytes[4096];
  std::size_t used = 0;
};

void Flush(ErrorLine& line) {
  if (line.used > 0) platform::WriteStandardError(std::string_view(line.bytes, line.used));
  line.used = 0;
}

void PutByte(ErrorLine& line, char c) {
  if (line.used == sizeof line.bytes) Flush(line);
  line.bytes[line.used++] = c;
}

void Put(ErrorLine& line, std::string_view text) {
  for (char c : text) PutByte(line, c);
}

void PutSafe(ErrorLine& line, std::string_view text) {
  ForEachOneLinePiece(text, [&line](std::string_view piece) { Put(line, piece); });
}

}  // namespace

std::string OneLineSafe(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  ForEachOneLinePiece(text, [&safe](std::string_view piece) { safe.append(piece); });
  return safe;
}

std::string FailureLine(std::string_view sourceFile) {
  std::string line = "Unable to open input file '";
  AppendEscaped(line, OneLineSafe(sourceFile));  // "\xHH" holds no reserved byte
  line.push_back('\'');
  return line;
}

void ReportProblem(Problem problem, int error, const char* subject) {
  if (problem == Problem::none) return;
  const std::string_view name = subject != nullptr ? subject : "";
  ErrorLine line;
  Put(line, "lspcolor: ");
  switch (problem) {
    case Problem::none:
      break;
    case Problem::badCharset:
      Put(line, "LSPCOLOR_CHARSET is '");
      PutSafe(line, name);
      Put(line, "', which is neither auto nor a character set label such as utf-8 or windows-1252");
      break;
    case Problem::badKeywordCase:
      Put(line, "LSPCOLOR_KEYWORDS is '");
      PutSafe(line, name);
      Put(line, "', which is neither exact nor any-case");
      break;
    case Problem::reading:
      Put(line, "error reading '");
      PutSafe(line, name);
      Put(line, "': ");
      Put(line, platform::DescribeError(error));
      break;
    case Problem::outOfMemory:
      Put(line, "out of memory");
      if (subject != nullptr) {
        Put(line, " converting '");
        PutSafe(line, name);
        Put(line, "'");
      }
      break;
    case Problem::tooLarge:
      Put(line, "'");
      PutSafe(line, name);
      Put(line, "' is too large to convert");
      break;
    case Problem::writing:
      Put(line, "error writing output: ");
      Put(line, platform::DescribeError(error));
      break;
  }
  Put(line, "\n");
  Flush(line);
}

void ExitOutOfMemory() {
  ReportProblem(Problem::outOfMemory, 0, nullptr);
  std::_Exit(1);
}

}  // namespace lspcolor
