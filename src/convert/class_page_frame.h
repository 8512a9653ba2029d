// The frame of a page in class markup: an HTML5 document with the
// stylesheet inlined, so the page needs no other file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/options.h"
#include "text/output.h"
#include "convert/page_frame.h"

namespace lspcolor {

/// Appends `text` as the inside of a CSS string in double quotes within a
/// <style> element: each control byte, the quotes, "\", "<", ">" and "&"
/// as a CSS escape ("\3c "), so that no value can end the string or the
/// element; every other byte, 8-bit ones included, as it is.
void AppendCssStringEscaped(std::string& out, std::string_view text);

/// The same for valid UTF-8, with each character beyond ASCII as the
/// escape of its code point ("\e9 "), which reads as that character
/// whatever set the page declares.
void AppendCssStringCodePoints(std::string& out, std::string_view text);

/// The most bytes either makes of one byte.
inline constexpr std::size_t kLongestCssEscape = 4;

/// Writes the lines before the block: the doctype, the head with a
/// `<meta charset>` when `charset` is not empty, the viewport line for
/// phones, `sourceFile` (in the form
/// `names`, as on the default page) as title, the stylesheet and, when
/// `background` is not empty, a rule that makes it the body's background
/// image (in the form `names` too, its letters as CSS escapes); then
/// the body's start, with the block's classes for `palette`, and
/// `sourceFile` as heading. False when a write failed.
bool WriteClassPrologue(std::string_view sourceFile, std::string_view background, std::string_view charset,
                        Palette palette, NameForm names, Output& output);

/// Writes the lines after the block. False when a write failed.
bool WriteClassEpilogue(Output& output);

/// At least the bytes of the prologue and epilogue for these arguments.
std::uint64_t ClassFrameSizeBound(std::string_view sourceFile, std::string_view background,
                                  std::string_view charset);

}  // namespace lspcolor
