// The character set a page may declare, so that a server that sends it
// without one does not leave the browser to guess.
#pragma once

#include <cstddef>
#include <string_view>

#include "highlight/utf8_sequence.h"

namespace lspcolor {

/// The setting that declares "utf-8" when the text is valid UTF-8 and
/// nothing otherwise.
inline constexpr std::string_view kCharsetAuto = "auto";

/// True for a label a page may declare: 1 to 40 ASCII letters, digits and
/// "-", "_", ".", ":" (utf-8, windows-1252, gbk, iso-8859-1, shift_jis...).
/// Nothing else can reach the declaration, so no setting adds markup.
bool IsCharsetLabel(std::string_view label);

/// True for a value the charset setting may take: empty (no declaration),
/// kCharsetAuto, or a label.
bool IsCharsetSetting(std::string_view value);

/// True when `text` is UTF-8 that a browser decodes without a replacement
/// character: no stray or missing continuation byte, no overlong form, no
/// surrogate, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Utf8SequenceLength, the rule of IsValidUtf8 for one character, is in
// highlight/utf8_sequence.h, which the highlighter shares.

/// What the page of `text` declares for the setting `charset` (empty,
/// kCharsetAuto or a label): nothing for an empty setting, "utf-8" or
/// nothing for kCharsetAuto, the label itself otherwise.
std::string_view DeclaredCharset(std::string_view charset, std::string_view text);

}  // namespace lspcolor
