// One run of the program, from the command line to the exit status.
#pragma once

#include "command/page_settings.h"
#include "command/platform.h"
#include "command/trace.h"

namespace lspcolor {

/// Converts the file named by the first argument after the program's name
/// into a page on standard output, with the second (when given) as the
/// background image; each is opened and written in the form the platform
/// gives it (platform::Arguments); later arguments are
/// ignored; `settings` add to the page (a setting that can't be used is a
/// failure: one line on standard error, no page). Returns the exit status:
///  - 0 after the usage line (no file named) or a complete page;
///  - 1 when the file can't be opened (failure line on standard output, a
///    trace line with the cause), or when reading the file, memory or
///    writing the output fails (one line on standard error; the page is then
///    left without its closing lines). Standard output is closed and
///    checked after the last line, so output lost only at close is a
///    failure too.
int Run(const platform::Arguments& arguments, const TraceSettings& trace, const PageSettings& settings);

}  // namespace lspcolor
