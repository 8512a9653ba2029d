// The page settings of a run, from the environment: LSPCOLOR_CHARSET (the
// character set the page declares) and LSPCOLOR_KEYWORDS (how built-in
// names are matched). The command line itself takes no options.
#pragma once

#include "driver/messages.h"
#include "driver/page.h"

namespace lspcolor {

struct PageSettings {
  PageOptions options;
  Problem problem = Problem::none;  // badCharset or badKeywordCase when a value can't be used
  const char* badValue = nullptr;   // that value
};

/// Reads the two settings. Unset or empty, each keeps the default page.
/// LSPCOLOR_CHARSET: "auto" or a character set label (IsCharsetLabel).
/// LSPCOLOR_KEYWORDS: "exact" or "any-case". Any other value is a problem,
/// never silently ignored. Copies nothing: the options point into the
/// environment.
PageSettings ReadPageSettings();

}  // namespace lspcolor
