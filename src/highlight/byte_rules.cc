// The per-byte steps built for the page's markup. Apart from the runs, so
// that the byte the runs leave costs a call, not a copy of every rule in
// the run loop.
#include "highlight/byte_rules.h"

#include "highlight/byte_steps.h"
#include "highlight/markup_sink.h"

namespace lspcolor {

template void HighlightCharacter(std::string_view, std::size_t, HighlightState&, const KeywordTable&, MarkupSink&);
template void FinishLine(HighlightState&, const KeywordTable&, MarkupSink&);

}  // namespace lspcolor
