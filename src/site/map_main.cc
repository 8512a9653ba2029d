// lspcolor-site-map: the map step of a site, one source at a time, for a
// batch runner to call per file (docs/site-map-format.md).
//   lspcolor-site-map SOURCE.lsp > SOURCE.map
#include <cstdint>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>
#include <string>
#include <string_view>

#include "text/byte_buffer.h"
#include "command/messages.h"
#include "command/platform.h"
#include "site/map_format.h"
#include "site/site_map.h"

namespace {

using namespace lspcolor;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

int Fail(std::string_view what, std::string_view source, std::string_view why) {
  std::string line = "lspcolor-site-map: ";
  line.append(what).append(" '").append(OneLineSafe(source)).append("': ").append(why).push_back('\n');
  platform::WriteStandardError(line);
  return kFailure;
}

std::string_view OpenFailure(platform::FailureCause cause) {
  switch (cause) {
    case platform::FailureCause::fileNotFound: return "no such file";
    case platform::FailureCause::badPath: return "no such folder";
    case platform::FailureCause::accessDenied: return "access denied, or a folder";
    case platform::FailureCause::sharingViolation: return "held by another program";
    case platform::FailureCause::tooManyOpenFiles: return "too many files open";
    default: return "the system refused to open it";
  }
}

// The file at `opened` (Arguments::opened) for the standard library.
std::filesystem::path PathOf(const char* opened) {
#if defined(_WIN32)
  const std::string_view utf8 = opened;
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
  return std::filesystem::path(opened);
#endif
}

// Whether the file holds more than the `read` bytes of its text: ReadText
// stops at the first NUL (and reads nothing after it), so a longer
// regular file went on after one. A pipe's length is unknown: false.
bool GoesOnAfterItsText(const char* opened, std::size_t read) {
  std::error_code error;
  const std::filesystem::path path = PathOf(opened);
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return !error && size > read;
}

// Reads, maps and writes one source; the held file is let go on the way out.
int MapOne(const char* shown, const char* opened) {
  const platform::OpenResult open = platform::OpenExclusive(opened);
  if (open.cause != platform::FailureCause::none) return Fail("can't open", shown, OpenFailure(open.cause));
  ByteBuffer bytes;
  const int readError = platform::ReadText(open.file, bytes);
  platform::CloseSource(open.file);
  if (readError != 0) return Fail("can't read", shown, platform::DescribeError(readError));

  site::SourceMap map;
  const TextProblem problem = site::MapFileBytes(bytes.view(), map);
  if (problem != TextProblem::none) return Fail("no text in", shown, DescribeTextProblem(problem));
  map.stoppedAtNul = map.stoppedAtNul || GoesOnAfterItsText(opened, bytes.size);
  bytes = ByteBuffer{};
  const std::string data = site::WriteMap(map, shown);
  int error = platform::WriteStandardOutput(data);
  if (error == 0) error = platform::CloseStandardOutput();
  if (error != 0) return Fail("can't write the map of", shown, platform::DescribeError(error));
  return kSuccess;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    const platform::Arguments arguments = platform::ReadArguments(argc, argv);
    if (arguments.count != 2) {
      platform::WriteStandardError("Usage: lspcolor-site-map SOURCE.lsp > SOURCE.map\n");
      return kFailure;
    }
    return MapOne(arguments.shown[1], arguments.opened[1]);
  } catch (const std::bad_alloc&) {
    platform::WriteStandardError("lspcolor-site-map: out of memory\n");
    return kFailure;
  }
}
