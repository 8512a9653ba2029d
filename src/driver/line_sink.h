// Where the page's output lines go: standard output in a run, a string in a
// test or fuzz target.
#pragma once

#include <string>

namespace lspcolor {

/// `write` gets one line's text in `line` (which it may change, e.g. to add
/// the line end) and returns false when the line could not be written; the
/// writer has then reported why, and nothing more is written.
struct LineSink {
  void* context;
  bool (*write)(void* context, std::string& line);
};

inline bool WriteLine(LineSink sink, std::string& line) { return sink.write(sink.context, line); }

}  // namespace lspcolor
