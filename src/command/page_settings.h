// The page settings of a run, from the environment: one variable per
// setting of Settings() (LSPCOLOR_CHARSET, LSPCOLOR_KEYWORDS). The command
// line itself takes no options.
#pragma once

#include "command/messages.h"
#include "text/options.h"
#include "text/settings.h"

namespace lspcolor {

struct PageSettings {
  Options options;
  const Setting* refused = nullptr;  // the setting whose value can't be used, if any
  const char* badValue = nullptr;    // that value
  Conflict conflict;                 // or, all values taken, the one the others rule out
  const char* conflictValue = nullptr;  // that value
};

/// Reads the settings in the order of Settings(), stopping at the first
/// value that can't be used, then checks them together (FindConflict).
/// Unset or empty, each keeps the default page.
/// Copies nothing: the options point into the environment.
PageSettings ReadPageSettings();

}  // namespace lspcolor
