// The line highlighter built for the page's markup.
#include "highlight/line_highlighter.h"

#include "highlight/line_runs.h"
#include "highlight/markup_sink.h"

namespace lspcolor {

template std::size_t HighlightLinePart(std::string_view, std::size_t, HighlightState&, const KeywordTable&,
                                       MarkupSink&, std::size_t);
template void HighlightLine(std::string_view, HighlightState&, const KeywordTable&, MarkupSink&);

}  // namespace lspcolor
