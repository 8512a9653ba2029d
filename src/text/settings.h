// The settings a conversion takes, each with its name, the values it takes
// and what a refused value is told: the one place every front end asks
// (the command's environment, the C interface, the module's JavaScript).
#pragma once

#include <span>
#include <string_view>

#include "text/options.h"

namespace lspcolor {

struct Setting {
  const char* name;      // as JavaScript names it: "charset"
  const char* variable;  // the command's environment variable: "LSPCOLOR_CHARSET"
  const char* refusal;   // said of a value it refuses, after "which is "
  /// Puts `value` into `options`; false, leaving them as they were, when
  /// the value can't be used. `options` keep a view of `value`.
  bool (*take)(std::string_view value, Options& options);
};

/// Every setting, in the order the command checks its environment.
std::span<const Setting> Settings();

/// The setting named `name` (Setting::name, as it is), or null.
const Setting* FindSetting(std::string_view name);

/// A value that the other settings rule out: `setting` can't have its
/// value unless `needs` has `neededValue`.
struct Conflict {
  const Setting* setting = nullptr;  // null: the settings go together
  const Setting* needs = nullptr;
  const char* neededValue = nullptr;
};

/// The one rule between settings: a palette other than auto, line numbers
/// and an id prefix are for class markup only, and an id prefix for line
/// numbers. Options with a conflict are refused
/// by every front end, never converted.
Conflict FindConflict(const Options& options);

}  // namespace lspcolor
