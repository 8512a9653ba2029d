#include "driver/run.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "driver/page.h"
#include "driver/platform.h"
#include "driver/source_text.h"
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

int ReportFailure(std::string_view message) {
  std::string line = "lspcolor: ";
  line.append(message).push_back('\n');
  platform::WriteStandardError(line);
  return kFailure;
}

// Writes `text` (the reused line buffer) and its line end as one write.
// A failure is reported here, once; the caller only stops.
bool WriteOutputLine(std::string& text) {
  text.push_back('\n');
  if (int error = platform::WriteStandardOutput(text)) {
    ReportFailure("error writing output: " + platform::DescribeError(error));
    return false;
  }
  return true;
}

bool WriteToStandardOutput(void*, std::string& line) { return WriteOutputLine(line); }

int Convert(platform::SourceFile file, const std::string& sourceFile, std::string_view background) {
  // Read before the first page line, so a file that can't be read gives no
  // page at all rather than a prologue with nothing after it.
  SourceText source;
  if (int error = LoadSourceText(file, source)) {
    return ReportFailure("error reading '" + sourceFile + "': " + platform::DescribeError(error));
  }
  KeywordTable keywords;
  LoadKeywords(keywords);
  const LineSink output{nullptr, &WriteToStandardOutput};
  return WritePage(sourceFile, background, source, keywords, output) ? kSuccess : kFailure;
}

}  // namespace

int Run(int argc, const char* const argv[], const TraceSettings& trace) {
  std::string line;
  if (argc < 2) {
    line = "Usage: ";
    line.append(argc > 0 && argv[0] != nullptr ? argv[0] : "lspcolor").append(" sourceFile [background]");
    return WriteOutputLine(line) ? kSuccess : kFailure;
  }

  const std::string sourceFile = argv[1];
  const platform::OpenResult opened = platform::OpenExclusive(sourceFile);
  if (opened.cause != platform::FailureCause::none) {
    Trace(trace, "Can't open file %s, error = %u\n", sourceFile.c_str(),
          static_cast<unsigned>(opened.cause));
    line = "Unable to open input file '" + sourceFile + "'";
    WriteOutputLine(line);
    return kFailure;
  }

  HeldSource held(opened.file);
  const std::string_view background = argc >= 3 ? argv[2] : "";
  try {
    return Convert(held.file, sourceFile, background);
  } catch (const std::bad_alloc&) {
    return ReportFailure("out of memory converting '" + sourceFile + "'");
  } catch (const std::length_error&) {
    return ReportFailure("'" + sourceFile + "' is too large to convert");
  }
}

}  // namespace lspcolor
