// The highlighter built for the class markup: the per-byte steps and the
// fast runs, reporting to the class sink.
#include "highlight/byte_steps.h"
#include "highlight/class_sink.h"
#include "highlight/line_runs.h"

namespace lspcolor {

template void HighlightCharacter(std::string_view, std::size_t, HighlightState&, const KeywordTable&, ClassSink&);
template void FinishLine(HighlightState&, const KeywordTable&, ClassSink&);
template std::size_t HighlightLinePart(std::string_view, std::size_t, HighlightState&, const KeywordTable&,
                                       ClassSink&, std::size_t);
template void HighlightLine(std::string_view, HighlightState&, const KeywordTable&, ClassSink&);

}  // namespace lspcolor
