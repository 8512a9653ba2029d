// The highlighter built for tokens: the per-byte steps and the fast runs,
// reporting to the token sink.
#include "highlight/byte_steps.h"
#include "highlight/line_runs.h"
#include "highlight/token_sink.h"

namespace lspcolor {

template void HighlightCharacter(std::string_view, std::size_t, HighlightState&, const KeywordTable&, TokenSink&);
template void FinishLine(HighlightState&, const KeywordTable&, TokenSink&);
template std::size_t HighlightLinePart(std::string_view, std::size_t, HighlightState&, const KeywordTable&,
                                       TokenSink&, std::size_t);
template void HighlightLine(std::string_view, HighlightState&, const KeywordTable&, TokenSink&);

}  // namespace lspcolor
