// How much output the highlighter makes at most: in one step of a line
// highlighted in parts, and for a whole text. The run sizes that these
// bounds rest on are set here too, so that each bound is checked against
// them where it is stated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "highlight/entities.h"
#include "highlight/palette.h"

namespace lspcolor {

/// Input bytes that one run step takes at most.
inline constexpr std::size_t kLongestRun = 2 * 1024;

/// A word this long is far past every keyword, and all but its last bytes
/// go out at once (see the runs).
inline constexpr std::size_t kSpillWordAt = 4 * 1024;

/// A code run stops once it has added this much markup (a "#" becomes 37
/// bytes, so a window of them would not fit a step).
inline constexpr std::size_t kCodeRunMarkup = kLongestRun * 4;

/// Output that one run step may add at most, however its input expands: a
/// whole window escaped.
inline constexpr std::size_t kMostPerStep = kLongestEntity * kLongestRun;
// A code run stops well before: at kCodeRunMarkup plus one token of at most
// a window and two fragments; and so does a spilled word.
static_assert(kCodeRunMarkup + kLongestRun + 2 * Fragment::kCapacity <= kMostPerStep);
static_assert(kSpillWordAt + kLongestRun <= kMostPerStep);

/// The most HighlightLinePart adds to `out` beyond `enough`: one run step
/// and one byte's rule.
inline constexpr std::size_t kMostPastEnough = 12 * 1024 + 256;
static_assert(kMostPerStep + 256 <= kMostPastEnough, "a step of HighlightLinePart must stay in its bound");

/// The line feeds in `text`: a bound's count of its lines, so it must cost
/// little beside the conversion (16 bytes a step where there are vectors).
std::uint64_t CountLineFeeds(std::string_view text);

/// At least the bytes of the highlighted lines of `text` (a whole text,
/// without NUL), their line ends included, however they are cut and
/// whatever state they start from: each byte counts for the most markup
/// it can cause (so a text of bytes that are only copied, such as 0xFF,
/// meets it exactly). With `blockComments` on, each line feed counts too
/// for the comment markup its next line may open and close. For a caller
/// that must have all the memory before it starts.
std::uint64_t LinesSizeBound(std::string_view text, bool blockComments = false);

/// The same, had without reading each byte: each counts for the most
/// markup any byte can cause. Looser, for a reservation that only has to be
/// large enough.
std::uint64_t QuickLinesSizeBound(std::string_view text, bool blockComments = false);

}  // namespace lspcolor
