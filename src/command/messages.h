// The program's own messages: the failure line on standard output and the
// one line on standard error that reports a failure after the open. Each
// is one line whatever the file name holds.
#pragma once

#include <string>
#include <string_view>

#include "text/file_text.h"
#include "command/platform.h"
#include "text/settings.h"

namespace lspcolor {

/// `text` as it may stand inside one line of a message or of the trace:
/// every control byte as "\xHH", so that a file name cannot end the line,
/// forge another or send control sequences to a terminal. Controls are the
/// bytes below 0x20, 0x7F, U+0080 to U+009F in UTF-8 (both bytes escaped:
/// "\xC2\x9B") and a byte 0x80 to 0x9F that is not part of a UTF-8
/// sequence. Every other byte is kept, valid UTF-8 letters whole.
std::string OneLineSafe(std::string_view text);

/// "Unable to open input file 'NAME'". The line goes where the page would
/// have gone (often a .html file), so "&", "<", ">" and the double quote of
/// NAME are entities as on the page; control bytes are "\xHH" as in
/// OneLineSafe.
std::string FailureLine(std::string_view sourceFile);

/// Why an open failed, in a few words: "no such file", "it is a folder",
/// "permission denied", "held by another program" and the like.
const char* DescribeOpenFailure(platform::FailureCause cause, bool folder);

/// Writes "lspcolor: can't open 'NAME': REASON" (DescribeOpenFailure) to
/// standard error: the failure line on standard output, which often goes
/// into a file, says no more than that the open failed. Takes no memory.
void ReportOpenFailure(std::string_view sourceFile, platform::FailureCause cause, bool folder);

/// What went wrong, other than a failed open.
enum class Problem { none, badSetting, conflictingSettings, reading, notText, outOfMemory, tooLarge, writing };

/// Writes the line that reports `problem` to standard error, `subject`
/// being the setting's value or the file's name: "lspcolor: VARIABLE is
/// 'VALUE', which is REFUSAL" (of `setting`), "lspcolor: error reading 'NAME':
/// REASON", "lspcolor: 'NAME' WHY" (DescribeTextProblem of `text`),
/// "lspcolor: out of memory converting 'NAME'", "lspcolor: 'NAME'
/// is too large to convert" or "lspcolor: error writing output: REASON",
/// REASON being the system's text for `error`. Without a name (`subject`
/// null) the out-of-memory line is "lspcolor: out of memory". Takes no
/// memory, so it works right after memory ran out.
void ReportProblem(Problem problem, int error, const char* subject, const Setting* setting = nullptr,
                   const Conflict* conflict = nullptr, TextProblem text = TextProblem::none);

/// Writes "lspcolor: out of memory" to standard error and ends the process
/// with status 1 at once: for when memory is too short even to unwind.
[[noreturn]] void ExitOutOfMemory();

}  // namespace lspcolor
