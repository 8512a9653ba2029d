// A source's map as a data file (docs/site-map-format.md): a version line,
// then one record a line, fields apart by tabs, each text escaped so that
// no name or description can break a record.
#pragma once

#include <string>
#include <string_view>

#include "site/site_map.h"

namespace lspcolor::site {

/// The first line of every map of this version, and of the version before
/// it, which ReadMap reads too (a map of AutoLISP, with no dialog records).
inline constexpr std::string_view kMapVersionLine = "lspcolor-site-map\t2";
inline constexpr std::string_view kMapVersion1Line = "lspcolor-site-map\t1";

/// The map file of `map`, for the source named `source` (as given; any
/// bytes). The same map gives the same bytes. Throws std::bad_alloc.
std::string WriteMap(const SourceMap& map, std::string_view source);

/// Reads a map file into `map` and `source`. Returns empty, or what is
/// wrong with `data` ("line 7: a call record has 5 fields, not 7"); then
/// `map` and `source` hold what came before. A CR before a line feed is
/// part of the line end (the file may have been written as text on
/// Windows). Throws std::bad_alloc.
std::string ReadMap(std::string_view data, SourceMap& map, std::string& source);

/// `text` with each tab, line feed, carriage return, backslash and other
/// control byte escaped; and back. UnescapeField returns false for an escape
/// that AppendField does not write.
void AppendField(std::string& out, std::string_view text);
bool UnescapeField(std::string_view field, std::string& text);

}  // namespace lspcolor::site
