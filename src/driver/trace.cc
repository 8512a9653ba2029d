#include "driver/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "driver/platform.h"

namespace lspcolor {

TraceSettings ReadTraceSettings() {
  TraceSettings settings;
  if (const char* value = std::getenv("LSPCOLOR_TRACE")) {
    std::string_view text = value;
    if (text == "0" || text == "off") settings.enabled = false;
  }
  if (const char* path = std::getenv("LSPCOLOR_TRACE_FILE")) settings.filePath = path;
  return settings;
}

std::string TraceSafe(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string safe;
  safe.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      safe.push_back(c);
      continue;
    }
    safe.append("\\x").push_back(kHexDigits[byte >> 4]);
    safe.push_back(kHexDigits[byte & 0xF]);
  }
  return safe;
}

void Trace(const TraceSettings& settings, const char* format, ...) {
  if (!settings.enabled) return;
  std::va_list args;
  va_start(args, format);
  std::va_list measure;
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string line;
  if (length > 0) {
    line.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(line.data(), line.size(), format, args);
    line.resize(static_cast<std::size_t>(length));
  }
  va_end(args);

  if (settings.filePath.empty()) {
    platform::WriteSystemTrace(line);
    return;
  }
  platform::AppendWithoutWaiting(settings.filePath, line);
}

}  // namespace lspcolor
