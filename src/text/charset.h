// The character set a page may declare, so that a server that sends it
// without one does not leave the browser to guess.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/utf8_sequence.h"

namespace lspcolor {

/// The setting that declares "utf-8" when the text is valid UTF-8 and
/// nothing otherwise, in any ASCII letter case (IsCharsetAuto).
inline constexpr std::string_view kCharsetAuto = "auto";

/// True for kCharsetAuto in any ASCII letter case ("AUTO", "Auto").
bool IsCharsetAuto(std::string_view value);

/// True for a label a page may declare: a label of the WHATWG Encoding
/// Standard (encoding_labels.h) in any ASCII letter case, declared as given,
/// except those of UTF-16 and of the replacement encoding. A page is bytes
/// (8-bit or UTF-8), never UTF-16: a browser reads a UTF-16 declaration as
/// utf-8, anything else that honours it reads garbage; and a browser shows
/// a page declared in a replacement label (iso-2022-kr, hz-gb-2312...) as
/// one replacement character. A label holds no blank, quote or markup, so
/// no setting adds markup.
bool IsCharsetLabel(std::string_view label);

/// True when `label` (IsCharsetLabel) stands for UTF-8: utf-8, UTF8,
/// unicode-1-1-utf-8...
bool IsUtf8Label(std::string_view label);

/// True for a value the charset setting may take: empty (no declaration),
/// kCharsetAuto in any case, or a label.
bool IsCharsetSetting(std::string_view value);

/// True when `text` is UTF-8 that a browser decodes without a replacement
/// character: no stray or missing continuation byte, no overlong form, no
/// surrogate, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Utf8SequenceLength, the rule of IsValidUtf8 for one character, is in
// text/utf8_sequence.h, which the highlighter shares.

/// What the page of `text` declares for the setting `charset` (empty,
/// kCharsetAuto in any case or a label): nothing for an empty setting,
/// "utf-8" or nothing for kCharsetAuto, the label itself otherwise.
std::string_view DeclaredCharset(std::string_view charset, std::string_view text);

}  // namespace lspcolor
