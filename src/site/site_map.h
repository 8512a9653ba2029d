// The map of one AutoLISP source: the functions it defines and the names
// it calls, as the autolisp reading's tokens show them. A site's index and
// its links are made from the maps of all its files (map_format.h writes
// and reads one as a data file).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/file_text.h"

namespace lspcolor::site {

/// The letters of a source's names and descriptions: ASCII only (any set
/// reads them alike, so which one the file was written in is unknown),
/// valid UTF-8 beyond ASCII, or bytes from 0x80 up that are not UTF-8 (a
/// code page the file does not name).
enum class Charset { unknown, utf8, eightBit };

/// Where a definition, use or link stands in no definition's body. The
/// others are numbers of definitions: 1 for the map's first, so that the
/// texts of a name are held (and written) once, however often it is named.
inline constexpr std::size_t kNoDefinition = 0;

/// A `(defun NAME` or `(defun-q NAME`.
struct Definition {
  std::string name;         // as written
  std::size_t line = 0;     // of the name, 1-based
  std::size_t column = 0;   // of the name, 1-based, in bytes
  bool quoted = false;      // defun-q
  bool command = false;     // the name starts with "c:" in any case: a command a user types
  std::size_t outer = 0;    // the definition whose body holds this one (a local function), kNoDefinition at top level
  std::string description;  // the comment block right above, else right below; lines joined by "\n"
  bool operator==(const Definition&) const = default;
};

/// How a name is used.
enum class UseKind {
  call,       // the head of a list: (name ...)
  reference,  // passed as a function value: 'name, (quote name), (function name)
};

struct Use {
  UseKind kind = UseKind::call;
  std::string name;        // as written
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // 1-based, in bytes
  bool builtIn = false;    // the reading reads it as a built-in function
  std::size_t within = 0;  // the innermost definition around it, or kNoDefinition
  bool operator==(const Use&) const = default;
};

/// A call whose literal string names a file, a dialog or a tile.
enum class LinkKind { load, loadDialog, newDialog, actionTile, setTile, getTile, modeTile };

struct Link {
  LinkKind kind = LinkKind::load;
  std::string value;       // the string as AutoLISP reads it: escapes decoded
  std::size_t line = 0;    // of the string's opening quote
  std::size_t column = 0;
  std::size_t within = 0;
  bool operator==(const Link&) const = default;
};

struct SourceMap {
  Charset charset = Charset::unknown;
  bool fromUtf16 = false;         // the names are the UTF-8 of a UTF-16 file
  bool stoppedAtNul = false;      // the file goes on after a NUL byte, which nothing maps
  std::size_t textBytes = 0;      // the bytes mapped
  std::size_t lines = 0;
  std::vector<Definition> definitions;  // in the order of the text
  std::vector<Use> uses;
  std::vector<Link> links;
  bool operator==(const SourceMap&) const = default;
};

/// The name of a link's call ("load_dialog") and the kind of a call's
/// name in any letter case; false when it is no such call.
std::string_view LinkCallName(LinkKind kind);
bool LinkKindOfCall(std::string_view name, LinkKind& kind);

/// `name` with its ASCII letters in lower case, as AutoLISP matches names.
std::string FoldName(std::string_view name);

/// The map of a text (FileText: bytes up to the first NUL, a UTF-16
/// file's UTF-8). Throws std::bad_alloc.
SourceMap MapText(const FileText& text);

/// The map of a file's bytes: their text (DecodeFileText) mapped, with
/// whether a NUL cut it. TextProblem::none, or why the bytes are no text
/// (`map` then unchanged). Throws std::bad_alloc.
TextProblem MapFileBytes(std::string_view bytes, SourceMap& map);

}  // namespace lspcolor::site
