// The one writer of output lines: it takes a line in pieces, writes it in
// one request (or, when it is very long, in blocks), keeps the first
// failure, and writes nothing after it. Whoever owns the Output reports
// that failure, once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/byte_buffer.h"

namespace lspcolor {

/// A page line that grows past this size goes out in blocks of about this
/// size, so memory never follows the length of a line.
inline constexpr std::size_t kOutputBlockSize = 64 * 1024;

/// Where output lines go: into memory when `capture` is set, otherwise
/// through `write` (standard output in a run). Plain value, owned by the
/// caller.
struct Output {
  std::string line;                                 // the current line, or what of it is not yet written
  ByteBuffer* capture = nullptr;                    // bytes are appended here (line ends "\n")
  int (*write)(std::string_view bytes) = nullptr;   // else: writes all bytes, returns 0 or an error
  int (*close)() = nullptr;                         // and ends that output, returning 0 or an error
  int error = 0;                                    // the first error; nothing is written after it
};

/// Writes what `output.line` holds, without a line end, and empties it: a
/// block of a line too long to hold whole. False once a write has failed.
bool WriteLinePart(Output& output);

/// Ends the current line: writes what `output.line` holds and the line end
/// as one request, so the line is out before the run goes on, and empties
/// it. False once a write has failed.
bool EndLine(Output& output);

/// Appends `text` to the current line and ends it.
bool WriteLine(Output& output, std::string_view text);

/// The last step: calls `close` (for standard output, which some file
/// systems report a lost write to only at close) and checks the result.
/// False when any write or the close failed; `output.error` says why.
bool CloseOutput(Output& output);

}  // namespace lspcolor
