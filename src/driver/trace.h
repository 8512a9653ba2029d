// The developer trace channel: one formatted line when the source can't be
// opened. Switched by the environment, read once at start-up.
#pragma once

#include <string>

namespace lspcolor {

struct TraceSettings {
  bool enabled = true;   // off when LSPCOLOR_TRACE is "0" or "off"
  std::string filePath;  // LSPCOLOR_TRACE_FILE: lines are appended here instead
};

/// Reads LSPCOLOR_TRACE and LSPCOLOR_TRACE_FILE.
TraceSettings ReadTraceSettings();

/// Formats one line and puts it on the trace channel, or nowhere when the
/// channel is off.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void Trace(const TraceSettings& settings, const char* format, ...);

}  // namespace lspcolor
