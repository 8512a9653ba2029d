#include "driver/run.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "driver/byte_buffer.h"
#include "driver/output.h"
#include "driver/page.h"
#include "driver/platform.h"
#include "driver/source_text.h"
#include "highlight/entities.h"
#include "highlight/keywords.h"

namespace lspcolor {
namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

// Keeps the source open, and so held, until the run returns.
struct HeldSource {
  platform::SourceFile file;
  explicit HeldSource(platform::SourceFile opened) : file(opened) {}
  HeldSource(const HeldSource&) = delete;
  HeldSource& operator=(const HeldSource&) = delete;
  ~HeldSource() { platform::CloseSource(file); }
};

// The failure line goes where the page would have gone (often a .html
// file), so the name in it is escaped as on the page.
std::string FailureLine(std::string_view sourceFile) {
  std::string line = "Unable to open input file '";
  AppendEscaped(line, sourceFile);
  line.push_back('\'');
  return line;
}

// Reads the held source and writes its page. Returns the status; a failure
// other than a failed write (which `output` keeps) is put in `problem`.
int Convert(platform::SourceFile file, const std::string& sourceFile, std::string_view background,
            Output& output, std::string& problem) {
  // Read before the first page line, so a file that can't be read gives no
  // page at all rather than a prologue with nothing after it.
  ByteBuffer bytes;
  if (int error = platform::ReadText(file, bytes)) {
    problem = "error reading '" + sourceFile + "': " + platform::DescribeError(error);
    return kFailure;
  }
  KeywordTable keywords;
  LoadKeywords(keywords);
  SourceText source = MakeSourceText(bytes.view());
  return WritePage(sourceFile, background, source, keywords, output) ? kSuccess : kFailure;
}

// Everything up to and including the last output line.
int Execute(int argc, const char* const argv[], const TraceSettings& trace, Output& output,
            std::string& problem) {
  if (argc < 2) {
    std::string usage = "Usage: ";
    usage.append(argc > 0 && argv[0] != nullptr ? argv[0] : "lspcolor").append(" sourceFile [background]");
    WriteLine(output, usage);
    return kSuccess;
  }

  const std::string sourceFile = argv[1];
  const platform::OpenResult opened = platform::OpenExclusive(sourceFile);
  if (opened.cause != platform::FailureCause::none) {
    Trace(trace, "Can't open file %s, error = %u\n", TraceSafe(sourceFile).c_str(),
          static_cast<unsigned>(opened.cause));
    WriteLine(output, FailureLine(sourceFile));
    return kFailure;
  }

  HeldSource held(opened.file);
  const std::string_view background = argc >= 3 ? argv[2] : "";
  try {
    return Convert(held.file, sourceFile, background, output, problem);
  } catch (const std::bad_alloc&) {
    problem = "out of memory converting '" + sourceFile + "'";
  } catch (const std::length_error&) {
    problem = "'" + sourceFile + "' is too large to convert";
  }
  return kFailure;
}

}  // namespace

int Run(int argc, const char* const argv[], const TraceSettings& trace) {
  Output output;
  output.write = &platform::WriteStandardOutput;
  output.close = &platform::CloseStandardOutput;
  std::string problem;
  const int status = Execute(argc, argv, trace, output, problem);
  // Closed and checked after the last output line of every run, so a write
  // that the file system loses only at close is still a failure.
  const bool delivered = CloseOutput(output);
  if (problem.empty() && !delivered) problem = "error writing output: " + platform::DescribeError(output.error);
  if (problem.empty()) return status;
  platform::WriteStandardError("lspcolor: " + problem + "\n");
  return kFailure;
}

}  // namespace lspcolor
