// The settings of one conversion as one value: every front end (the
// command's environment, lspcolor_options, the module's named settings)
// fills one in, and it goes unchanged to the page writer, which gives the
// frame and the highlighter what each needs of it.
#pragma once

#include <cstddef>
#include <string_view>

namespace lspcolor {

/// How the lines are marked: the page's FONT tags, or a span with a class
/// per kind inside <pre class="lspcolor"><code>, coloured by the stylesheet.
enum class Markup { font, classes };

/// How the classic reading compares a word with its built-in names.
enum class KeywordCase {
  exact,  // byte for byte: "DEFUN" is no keyword
  any,    // ignoring ASCII letter case: "DEFUN" and "Defun" are "defun"
};

/// Which palette of the stylesheet a class markup block asks for: by the
/// reader's scheme (no class), or fixed by a class on the pre.
enum class Palette { automatic, light, dark, classic };

/// How the source is read: as the default page always has (each word of
/// letters, digits and "_" a name, the page's own table of built-ins), or as
/// the AutoLISP reader takes it (autolisp_lexer.h: whole symbols, numbers,
/// strings with their escapes, both kinds of comment, the built-ins in any
/// letter case, constants, definitions and each parenthesis's depth), or
/// as AutoCAD's dialog language (dcl_lexer.h: the .dcl files beside them).
enum class Syntax { classic, autolisp, dcl };

/// What a page holds beyond the default page, for publishing: with every
/// member at its default it is the page that the command writes without
/// settings. The views point into the caller's storage. The names and the
/// values each member may take are those of Settings() (settings.h).
struct Options {
  std::string_view charset;  // empty (no declaration), auto in any case (IsCharsetAuto) or a label (IsCharsetLabel)
  KeywordCase keywordCase = KeywordCase::exact;
  bool blockComments = false;  // ";|" opens a comment that runs to the next "|;"
  Markup markup = Markup::font;
  Palette palette = Palette::automatic;  // only with Markup::classes (FindConflict)
  bool lineNumbers = false;              // only with Markup::classes
  Syntax syntax = Syntax::classic;       // not classic: keywordCase and blockComments do not apply
  std::string_view idPrefix = {};        // before each line's id, "L12"; only with lineNumbers
};

/// The longest id prefix: a line's id stays short beside its line.
inline constexpr std::size_t kLongestIdPrefix = 64;

}  // namespace lspcolor
