// Checks of the dcl reading against a reading of its own, for the tests.
#pragma once

#include <string>
#include <string_view>

namespace lspcolor::testing {

/// What is wrong with the dcl tokens of `text`, or "": they must tile the
/// text, none start inside a UTF-8 character, each line end be a token of
/// its own, and every token agree with a byte-by-byte reading of the
/// check's own: whole words, strings to their line's end with their
/// escapes, both comments, each brace's depth; a word before ":" on its
/// line the name defined, unless a ":" came right before it.
std::string DclReadingProblem(std::string_view text);

/// The texts of the dialogs that an AutoLISP file writes out (a run of
/// one-line strings with only blanks, line ends and comments between them,
/// each string a line, that holds "dialog"), their escapes read, joined by
/// line feeds.
std::string DialogsWrittenBy(std::string_view lisp);

}  // namespace lspcolor::testing
