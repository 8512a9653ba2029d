// Everything the run needs from the operating system, behind one small
// interface. platform_posix.cc and platform_win32.cc implement it; CMake
// picks one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lspcolor::platform {

/// Why an open failed. Only the trace line shows the number.
enum class FailureCause : unsigned {
  none = 0,
  generic = 1,
  fileNotFound = 2,
  badPath = 3,
  tooManyOpenFiles = 4,
  accessDenied = 5,
  invalidFile = 6,
  removeCurrentDir = 7,
  directoryFull = 8,
  badSeek = 9,
  hardIO = 10,
  sharingViolation = 11,
  lockViolation = 12,
  diskFull = 13,
  endOfFile = 14,
};

/// An open source file. Plain value; CloseSource releases it.
struct SourceFile {
  std::intptr_t handle = -1;
};

struct OpenResult {
  SourceFile file;
  FailureCause cause = FailureCause::none;  // none exactly when the open worked
};

/// Opens an existing file for reading only, with an exclusive hold: while it
/// is held, other holders are refused (cause sharingViolation). Never
/// creates, truncates or writes the file. A folder gives accessDenied.
OpenResult OpenExclusive(const std::string& path);

/// Reads `file` from its current position to its end into `bytes`
/// (replacing what it held). Does not trust the reported size, so pipes and
/// files whose size reads 0 come in whole. Returns 0 or a system error code.
int ReadToEnd(SourceFile file, std::string& bytes);

/// Releases the file and its hold.
void CloseSource(SourceFile file);

/// Writes `bytes` to standard output, as one request where the system
/// allows. Line feeds become the platform's text line end. Returns 0 or a
/// system error code.
int WriteStandardOutput(std::string_view bytes);

/// Writes `bytes` to standard error; failures there have nowhere to go.
void WriteStandardError(std::string_view bytes);

/// The system's text for an error code returned above.
std::string DescribeError(int error);

/// Puts one line of developer trace on the system's own channel (the
/// system log, the debugger output); never on standard output or error.
void WriteSystemTrace(std::string_view line);

}  // namespace lspcolor::platform
