/*
 * Collects a line in memory and hands it to one sink, the capture buffer or the write function,
 * through Send, which the writing functions end in and which skips the sink once an error is set.
 */
#include "text/output.h"

#include <cerrno>

namespace lspcolor {
namespace {

bool Send(Output& output) {
  if (output.error == 0) {
    if (output.capture != nullptr) {
      if (!Append(*output.capture, output.line)) output.error = ENOMEM;
    } else {
      output.error = output.write(output.line);
    }
  }
  // Emptied even after a failure, so later lines don't pile up.
  output.line.clear();
  return output.error == 0;
}

}  // namespace

bool WriteLinePart(Output& output) { return Send(output); }

bool EndLine(Output& output) {
  output.line.push_back('\n');
  return Send(output);
}

bool WriteLine(Output& output, std::string_view text) {
  output.line.append(text);
  return EndLine(output);
}

bool CloseOutput(Output& output) {
  if (output.capture == nullptr && output.close != nullptr) {
    const int error = output.close();
    if (output.error == 0) output.error = error;
  }
  return output.error == 0;
}

}  // namespace lspcolor
