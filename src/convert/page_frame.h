// The fixed frame around the highlighted lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/output.h"

namespace lspcolor {

/// One line of the frame: fixed text, a text from the caller written with
/// "&", "<", ">" and the double quote as entities (so a file name cannot add
/// markup or script to the page), and fixed text again.
struct FrameLine {
  std::string_view before;
  std::string_view escaped;
  std::string_view after;
};

/// The lines before the source lines: 13, and one more right after
/// "<HEAD>" that declares `charset` when it is not empty (a label, see
/// IsCharsetLabel). `sourceFile` is the title and the heading, `background`
/// (when not empty) the body's background image. The lines are views into
/// the fixed texts and the arguments.
std::vector<FrameLine> PrologueLines(std::string_view sourceFile, std::string_view background,
                                     std::string_view charset = {});

/// The 3 lines after the source lines.
const std::array<std::string_view, 3>& EpilogueLines();

/// How the name and the background are written into the page.
enum class NameForm {
  asGiven,     // their bytes as they are (the reserved four as entities)
  references,  // a text that is valid UTF-8 with each letter beyond ASCII as &#xHEX;
               // (any other text as given: its letters are in no set known)
};

/// Appends `value` in hex, its first digit that is not 0 first, with the
/// 16 `digits` given.
void AppendHex(std::string& out, std::uint32_t value, std::string_view digits);

/// How a text is written in each form: `asGiven` and `references` escape a
/// piece of it (the latter's pieces end at a character's end), making at
/// most `longest` bytes of a byte.
struct NameEscaper {
  void (*asGiven)(std::string& out, std::string_view piece);
  void (*references)(std::string& out, std::string_view piece);
  std::size_t longest;
};

/// A NUL in a name or a background (only a host can pass one) as HTML
/// text: the replacement character, as a reference so that it reads the
/// same in every character set. The longest a name's byte can become.
inline constexpr std::string_view kNulReference = "&#xFFFD;";
inline constexpr std::size_t kLongestNameByte = kNulReference.size();

/// Text in HTML: the reserved four as entities, a NUL as kNulReference,
/// and in the references form each letter beyond ASCII as &#xHEX;.
extern const NameEscaper kHtmlNames;

/// Appends `text` (a name or a background) in the form `form` to the
/// current line of `output`, in blocks: memory never follows its length.
/// False when a write failed.
bool AppendNameInBlocks(Output& output, std::string_view text, NameForm form,
                        const NameEscaper& escaper = kHtmlNames);

/// Writes the prologue lines to `output`, the name and the background in
/// the form `names`. A name too long to escape into one block goes out in
/// blocks, so memory never follows its length. False when a write failed.
bool WritePrologue(std::string_view sourceFile, std::string_view background, std::string_view charset,
                   NameForm names, Output& output);

/// Writes the epilogue lines to `output`. False when a write failed.
bool WriteEpilogue(Output& output);

}  // namespace lspcolor
