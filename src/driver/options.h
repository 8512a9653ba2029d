// The settings of one conversion as one value: every front end (the
// command's environment, lspcolor_options, the module's named settings)
// fills one in, and it goes unchanged to the page writer, which gives the
// frame and the highlighter what each needs of it.
#pragma once

#include <string_view>

#include "highlight/keywords.h"

namespace lspcolor {

/// What a page holds beyond the default page, for publishing: with every
/// member at its default it is the page that the command writes without
/// settings. The views point into the caller's storage. The names and the
/// values each member may take are those of Settings() (settings.h).
struct Options {
  std::string_view charset;  // empty (no declaration), auto in any case (IsCharsetAuto) or a label (IsCharsetLabel)
  KeywordCase keywordCase = KeywordCase::exact;
  bool blockComments = false;  // ";|" opens a comment that runs to the next "|;"
};

}  // namespace lspcolor
