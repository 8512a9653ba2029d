// The renderers of a page, one for each value of the markup setting: the
// one table the conversion picks its renderer from. A renderer here gives
// kMarkup, the line loop's calls (line_loop.h), the frame around its lines
// (WritePrologue, WriteEpilogue) and SizeBound.
#pragma once

#include <tuple>
#include <type_traits>

#include "convert/class_lines.h"
#include "convert/font_lines.h"
#include "text/options.h"

namespace lspcolor {

template <typename... Renderers>
struct RendererTable {
  /// Calls `use(std::type_identity<R>{})` for the renderer R of `markup`
  /// and returns its result (a value-initialised one for a markup no row
  /// has, which the settings never give).
  template <typename Use>
  static auto With(Markup markup, Use&& use) {
    using First = std::tuple_element_t<0, std::tuple<Renderers...>>;
    decltype(use(std::type_identity<First>{})) result{};
    static_cast<void>(((Renderers::kMarkup == markup && (result = use(std::type_identity<Renderers>{}), true)) || ...));
    return result;
  }
};

using PageRenderers = RendererTable<FontLines, ClassLines>;

}  // namespace lspcolor
