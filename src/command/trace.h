// The developer trace channel: one formatted line when the source can't be
// opened. Switched by the environment, read once at start-up.
#pragma once

namespace lspcolor {

struct TraceSettings {
  bool enabled = true;              // off when LSPCOLOR_TRACE is "0" or "off"
  const char* filePath = nullptr;   // LSPCOLOR_TRACE_FILE: lines are appended here instead
};

/// Reads LSPCOLOR_TRACE and LSPCOLOR_TRACE_FILE. Copies nothing: the
/// settings point into the environment, which outlives the run.
TraceSettings ReadTraceSettings();

/// Formats one line and puts it on the trace channel, or nowhere when the
/// channel is off. A trace file that can't take the line at once does
/// without it: tracing never holds up the run.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void Trace(const TraceSettings& settings, const char* format, ...);

}  // namespace lspcolor
