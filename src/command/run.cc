#include "command/run.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/byte_buffer.h"
#include "text/file_text.h"
#include "command/messages.h"
#include "text/output.h"
#include "convert/page.h"
#include "command/platform.h"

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

// What the run reports on standard error once it is over.
struct Failure {
  Problem problem = Problem::none;
  int error = 0;                  // the system's error code, for reading and writing
  const char* subject = nullptr;  // the file's name or the setting's value
  const Setting* setting = nullptr;  // the setting refused, for badSetting
  TextProblem text = TextProblem::none;  // why the file is no text, for notText
  const Conflict* conflict = nullptr;  // for conflictingSettings
  // A failed open, said before any other failure (a lost failure line).
  platform::FailureCause openCause = platform::FailureCause::none;
  bool openedFolder = false;
};

// The name and the background as the page writes them: the UTF-8 forms
// (Arguments::opened) when it writes them as letters, else as shown.
struct PageNames {
  const char* sourceFile;
  std::string_view background;
};

PageNames NamesFor(const platform::Arguments& arguments, bool asLetters) {
  const char* const* names = asLetters ? arguments.opened : arguments.shown;
  return {names[1], arguments.count >= 3 ? names[2] : ""};
}

// Reads the held source and writes its page. Returns the status; a failure
// other than a failed write (which `output` keeps) is put in `failure`.
int Convert(platform::SourceFile file, const platform::Arguments& arguments, const Options& options,
            Output& output, Failure& failure) {
  const char* const sourceFile = arguments.shown[1];
  // Read before the first page line, so a file that can't be read gives no
  // page at all rather than a prologue with nothing after it.
  ByteBuffer bytes;
  if (int error = platform::ReadText(file, bytes)) {
    failure = {Problem::reading, error, sourceFile};
    return kFailure;
  }
  ByteBuffer converted;
  FileText text(std::string_view{});
  const TextProblem problem = DecodeFileText(bytes.view(), converted, text);
  if (problem == TextProblem::outOfMemory) throw std::bad_alloc();
  if (problem != TextProblem::none) {
    failure = {Problem::notText, 0, sourceFile, nullptr, problem};
    return kFailure;
  }
  if (text.fromUtf16) bytes = ByteBuffer{};  // its UTF-8 is the text now: memory holds one of the two
  const PageNames names = NamesFor(arguments, WritesNamesAsLetters(options, text));
  return WritePage(names.sourceFile, names.background, options, text, output) ? kSuccess : kFailure;
}

// Everything up to and including the last output line. Memory may run out
// anywhere in here (a copy of a long name, a line of the page): that is
// caught by the caller, after the held source has been let go.
int Execute(const platform::Arguments& arguments, const TraceSettings& trace, const PageSettings& settings,
            Output& output, Failure& failure) {
  if (arguments.count < 2) {
    std::string usage = "Usage: ";
    const char* const program = arguments.count > 0 ? arguments.shown[0] : nullptr;
    usage.append(program != nullptr ? program : "lspcolor").append(" sourceFile [background]");
    WriteLine(output, usage);
    return kSuccess;
  }
  // A setting that can't be used is said before anything is opened.
  if (settings.refused != nullptr) {
    failure = {Problem::badSetting, 0, settings.badValue, settings.refused};
    return kFailure;
  }
  if (settings.conflict.setting != nullptr) {
    failure = {Problem::conflictingSettings, 0, settings.conflictValue, nullptr, TextProblem::none, &settings.conflict};
    return kFailure;
  }

  const char* const sourceFile = arguments.shown[1];
  const platform::OpenResult opened = platform::OpenExclusive(arguments.opened[1]);
  if (opened.cause != platform::FailureCause::none) {
    Trace(trace, "Can't open file %s, error = %u\n", OneLineSafe(sourceFile).c_str(),
          static_cast<unsigned>(opened.cause));
    WriteLine(output, FailureLine(sourceFile));
    failure.openCause = opened.cause;
    failure.openedFolder = opened.folder;
    return kFailure;
  }

  HeldSource held(opened.file);
  return Convert(held.file, arguments, settings.options, output, failure);
}

}  // namespace

int Run(const platform::Arguments& arguments, const TraceSettings& trace, const PageSettings& settings) {
  Output output;
  output.write = &platform::WriteStandardOutput;
  output.close = &platform::CloseStandardOutput;
  Failure failure;
  const char* const sourceFile = arguments.count >= 2 ? arguments.shown[1] : nullptr;
  int status = kFailure;
  try {
    status = Execute(arguments, trace, settings, output, failure);
  } catch (const std::bad_alloc&) {
    failure = {Problem::outOfMemory, 0, sourceFile};
  } catch (const std::length_error&) {
    failure = {Problem::tooLarge, 0, sourceFile};
  }
  // Closed and checked after the last output line of every run, so a write
  // that the file system loses only at close is still a failure.
  const bool delivered = CloseOutput(output);
  if (failure.openCause != platform::FailureCause::none) {
    ReportOpenFailure(sourceFile, failure.openCause, failure.openedFolder);
  }
  if (failure.problem == Problem::none && !delivered) failure = {Problem::writing, output.error, nullptr};
  if (failure.problem == Problem::none) return status;
  ReportProblem(failure.problem, failure.error, failure.subject, failure.setting, failure.conflict, failure.text);
  return kFailure;
}

}  // namespace lspcolor
