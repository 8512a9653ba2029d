// Links only with the C++ library of the WebAssembly toolchain.
#include <string>

extern "C" int probe(int length) { return static_cast<int>(std::string(static_cast<unsigned>(length), 'x').size()); }
