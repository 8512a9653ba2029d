// Everything the run needs from the operating system, behind one small
// interface. platform_posix.cc and platform_win32.cc implement it; CMake
// picks one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_buffer.h"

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
  bool folder = false;  // with accessDenied: the name is a folder, not a file kept from the user
};

/// The command line, argv[0] onwards, in the two forms the run needs: as
/// the page and the messages write each argument, and as OpenExclusive
/// takes it. On POSIX both are main's argv. On Windows they come from the
/// UTF-16 command line, so that a name outside the ANSI code page still
/// opens: `opened` is UTF-8 (an unpaired surrogate kept as its three
/// bytes), `shown` the ANSI code page's bytes, as the ANSI command line
/// gives them, when that code page holds every letter, and UTF-8 when not.
/// Moved, never copied: `shown` and `opened` may point into `texts`.
struct Arguments {
  Arguments() = default;
  Arguments(Arguments&&) = default;
  Arguments& operator=(Arguments&&) = default;
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  int count = 0;
  const char* const* shown = nullptr;
  const char* const* opened = nullptr;
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
};

/// main's arguments as Arguments. Throws std::bad_alloc when they do not
/// fit in memory.
Arguments ReadArguments(int argc, char* argv[]);

/// Opens an existing file for reading only, with an exclusive hold: while it
/// is held, other holders are refused (cause sharingViolation). Never
/// creates, truncates or writes the file. A folder gives accessDenied, with
/// `folder` set.
/// `path` is in the form of Arguments::opened.
OpenResult OpenExclusive(const char* path);

/// Reads `file` from its current position into `text`, up to where its
/// text ends (TextEnd: its first NUL byte, for UTF-16 its first U+0000) or
/// its end: nothing after the read that finds that end is asked for.
/// The reported size is only a hint, so pipes and files whose size reads 0
/// come in whole. Returns 0 or a system error code; throws std::bad_alloc
/// when the text does not fit in memory.
int ReadText(SourceFile file, ByteBuffer& text);

/// Releases the file and its hold.
void CloseSource(SourceFile file);

/// Writes all of `bytes` to standard output. Line feeds become the
/// platform's text line end. A full non-blocking output is waited for.
/// Returns 0 or a system error code.
int WriteStandardOutput(std::string_view bytes);

/// Closes standard output, after its last byte: some file systems (NFS,
/// CIFS, FUSE) report a lost write only here. Returns 0 or a system error
/// code.
int CloseStandardOutput();

/// Writes `bytes` to standard error; failures there have nowhere to go.
void WriteStandardError(std::string_view bytes);

/// The system's text for an error code returned above; takes no memory.
const char* DescribeError(int error);

/// Puts one line of developer trace on the system's own channel (the
/// system log, the debugger output); never on standard output or error.
void WriteSystemTrace(std::string_view line);

/// Appends `bytes` to the file at `path` (created when missing) in one
/// write that never waits: what the file can't take at once (a FIFO
/// without a reader, a full pipe, a device that is not ready) is dropped.
void AppendWithoutWaiting(const char* path, std::string_view bytes);

}  // namespace lspcolor::platform
