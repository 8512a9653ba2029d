// The fixed frame around the highlighted lines.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "driver/output.h"

namespace lspcolor {

/// The 13 lines before the source lines. `sourceFile` is the title and the
/// heading, `background` (when not empty) the body's background image; both
/// are written with "&", "<", ">" and the double quote as entities, so a
/// file name cannot add markup or script to the page.
std::array<std::string, 13> PrologueLines(std::string_view sourceFile, std::string_view background);

/// The 3 lines after the source lines.
const std::array<std::string_view, 3>& EpilogueLines();

/// Writes the prologue lines to `output`. False when a write failed.
bool WritePrologue(std::string_view sourceFile, std::string_view background, Output& output);

/// Writes the epilogue lines to `output`. False when a write failed.
bool WriteEpilogue(Output& output);

}  // namespace lspcolor
