// The program's own messages: the failure line on standard output and the
// one line on standard error that reports a failure after the open. Each
// is one line whatever the file name holds.
#pragma once

#include <string>
#include <string_view>

namespace lspcolor {

/// `text` as it may stand inside one line of a message or of the trace:
/// every byte below 0x20 and 0x7F as "\xHH", so that a file name cannot end
/// the line, forge another or send control sequences to a terminal. Every
/// other byte is kept.
std::string OneLineSafe(std::string_view text);

/// "Unable to open input file 'NAME'". The line goes where the page would
/// have gone (often a .html file), so "&", "<", ">" and the double quote of
/// NAME are entities as on the page; control bytes are "\xHH".
std::string FailureLine(std::string_view sourceFile);

/// What went wrong, other than a failed open.
enum class Problem { none, badCharset, badKeywordCase, reading, outOfMemory, tooLarge, writing };

/// Writes the line that reports `problem` to standard error, `subject`
/// being the setting's value or the file's name:
/// "lspcolor: LSPCOLOR_CHARSET is 'VALUE', ...", "lspcolor:
/// LSPCOLOR_KEYWORDS is 'VALUE', ...", "lspcolor: error reading 'NAME':
/// REASON", "lspcolor: out of memory converting 'NAME'", "lspcolor: 'NAME'
/// is too large to convert" or "lspcolor: error writing output: REASON",
/// REASON being the system's text for `error`. Without a name (`subject`
/// null) the out-of-memory line is "lspcolor: out of memory". Takes no
/// memory, so it works right after memory ran out.
void ReportProblem(Problem problem, int error, const char* subject);

/// Writes "lspcolor: out of memory" to standard error and ends the process
/// with status 1 at once: for when memory is too short even to unwind.
[[noreturn]] void ExitOutOfMemory();

}  // namespace lspcolor
