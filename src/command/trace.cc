/*
 * Turns two environment variables into trace settings, then formats each trace message into one
 * string and hands it to the platform's system log or to the named file.
 */
#include "command/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command/platform.h"

namespace lspcolor {

TraceSettings ReadTraceSettings() {
  TraceSettings settings;
  if (const char* value = std::getenv("LSPCOLOR_TRACE")) {
    std::string_view text = value;
    if (text == "0" || text == "off") settings.enabled = false;
  }
  const char* path = std::getenv("LSPCOLOR_TRACE_FILE");
  if (path != nullptr && *path != '\0') settings.filePath = path;
  return settings;
}

void Trace(const TraceSettings& settings, const char* format, ...) {
  if (!settings.enabled) return;
  std::va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so it gets a copy and the real pass reads the
  // original.
  std::va_list measure;
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string line;
  if (length > 0) {
    // One byte more for the terminator vsnprintf writes, cut off again below.
    line.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(line.data(), line.size(), format, args);
    line.resize(static_cast<std::size_t>(length));
  }
  va_end(args);

  if (settings.filePath == nullptr) {
    platform::WriteSystemTrace(line);
    return;
  }
  platform::AppendWithoutWaiting(settings.filePath, line);
}

}  // namespace lspcolor
