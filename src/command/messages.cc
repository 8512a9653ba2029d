#include "command/messages.h"

#include <cstdlib>
#include <cstring>

#include "text/charset.h"
#include "command/platform.h"
#include "highlight/entities.h"

namespace lspcolor {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The C1 controls (0x80 to 0x9F), which a terminal may take as bytes (0x9B
// starts a control sequence) or, in UTF-8, as U+0080 to U+009F.
bool IsC1(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }

// The first character of `text` (not empty): a byte that is not part of
// a UTF-8 sequence counts as one.
struct Character {
  std::size_t length;
  bool control;  // C0, DEL or C1, in UTF-8 (C2 80 to C2 9F) or as a lone byte
};

Character FirstCharacter(std::string_view text) {
  const auto byte = static_cast<unsigned char>(text[0]);
  if (byte < 0x80) return {1, IsControl(byte)};
  const std::size_t sequence = Utf8SequenceLength(text);
  if (sequence == 0) return {1, IsC1(byte)};
  return {sequence, byte == 0xC2 && IsC1(static_cast<unsigned char>(text[1]))};
}

// Hands `text` to `put` in pieces as it may stand in one line: runs of its
// own bytes, and "\xHH" for each byte of a control (a C1 control in UTF-8
// as both of its bytes, "\xC2\x9B", so that every escape stands for one byte).
template <typename Put>
void ForEachOneLinePiece(std::string_view text, Put put) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Character character = FirstCharacter(text.substr(i));
    if (!character.control) {
      i += character.length;
      continue;
    }
    put(text.substr(start, i - start));
    for (std::size_t end = i + character.length; i < end; ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      const char hex[4] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      put(std::string_view(hex, sizeof hex));
    }
    start = i;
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

const char* DescribeOpenFailure(platform::FailureCause cause, bool folder) {
  using platform::FailureCause;
  switch (cause) {
    case FailureCause::none:
      return "no failure";
    case FailureCause::fileNotFound:
      return "no such file";
    case FailureCause::badPath:
      return "no such folder on its path or not a valid name";
    case FailureCause::accessDenied:
      return folder ? "it is a folder" : "permission denied";
    case FailureCause::tooManyOpenFiles:
      return "too many open files";
    case FailureCause::sharingViolation:
      return "held by another program";
    case FailureCause::lockViolation:
      return "locked by another program";
    case FailureCause::hardIO:
      return "a device error or not a readable file";
    default:
      break;
  }
  return "the system refused to open it";
}

void ReportOpenFailure(std::string_view sourceFile, platform::FailureCause cause, bool folder) {
  ErrorLine line;
  Put(line, "lspcolor: can't open '");
  PutSafe(line, sourceFile);
  Put(line, "': ");
  Put(line, DescribeOpenFailure(cause, folder));
  Put(line, "\n");
  Flush(line);
}

void ReportProblem(Problem problem, int error, const char* subject, const Setting* setting,
                   const Conflict* conflict, TextProblem text) {
  if (problem == Problem::none) return;
  const std::string_view name = subject != nullptr ? subject : "";
  ErrorLine line;
  Put(line, "lspcolor: ");
  switch (problem) {
    case Problem::none:
      break;
    case Problem::badSetting:
      Put(line, setting != nullptr ? setting->variable : "a setting");
      Put(line, " is '");
      PutSafe(line, name);
      Put(line, "', which is ");
      Put(line, setting != nullptr ? setting->refusal : "not a value it takes");
      break;
    case Problem::conflictingSettings:
      if (conflict == nullptr || conflict->setting == nullptr) {
        Put(line, "the settings don't go together");
        break;
      }
      Put(line, conflict->setting->variable);
      Put(line, " is '");
      PutSafe(line, name);
      Put(line, "', which needs ");
      Put(line, conflict->needs->variable);
      Put(line, "=");
      Put(line, conflict->neededValue);
      break;
    case Problem::reading:
      Put(line, "error reading '");
      PutSafe(line, name);
      Put(line, "': ");
      Put(line, platform::DescribeError(error));
      break;
    case Problem::notText:
      Put(line, "'");
      PutSafe(line, name);
      Put(line, "' ");
      Put(line, DescribeTextProblem(text));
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
