// The labels of the WHATWG Encoding Standard, each with the name of the
// encoding it stands for: the labels a browser knows in a page's
// declaration. Kept as data, in this one place.
#pragma once

#include <functional>
#include <string_view>

namespace lspcolor {

struct EncodingLabel {
  std::string_view label;     // lower case, as the standard lists it
  std::string_view encoding;  // the encoding's name: "utf-8", "windows-1252", "replacement"...
};

/// Calls `take` for every label of the standard (228), in its order.
void ForEachEncodingLabel(const std::function<void(const EncodingLabel&)>& take);

/// The name of the encoding that `label` stands for, the label compared in
/// any ASCII letter case and otherwise exactly (no blank trimmed); empty
/// for a value that is no label.
std::string_view EncodingOfLabel(std::string_view label);

}  // namespace lspcolor
