/*
 * Gathers the page options from environment variables and returns a refused value or a conflict as
 * data, printing nothing itself.
 */
#include "command/page_settings.h"

#include <cstdlib>

namespace lspcolor {

PageSettings ReadPageSettings() {
  PageSettings settings;
  for (const Setting& setting : Settings()) {
    const char* const value = std::getenv(setting.variable);
    if (value == nullptr || *value == '\0') continue;
    if (!setting.take(value, settings.options)) {
      settings.refused = &setting;
      settings.badValue = value;
      // Leaves before the conflict check, so a refusal and a found conflict are never both
      // reported.
      return settings;
    }
  }
  settings.conflict = FindConflict(settings.options);
  // FindConflict sees only the options, so the variable's own text is fetched again here.
  if (settings.conflict.setting != nullptr) settings.conflictValue = std::getenv(settings.conflict.setting->variable);
  return settings;
}

}  // namespace lspcolor
