# Makes a C++ header that holds a text file's bytes, so the core carries
# the file (the stylesheet) without reading it at run time:
#   cmake -DINPUT=file -DOUTPUT=header.h -DNAME=kName -P embed_text.cmake
# The header defines `inline constexpr std::string_view NAME` in namespace
# lspcolor. Bytes, not a string literal: any byte of the file survives.
foreach(required INPUT OUTPUT NAME)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed_text.cmake needs -D${required}=...")
  endif()
endforeach()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Sixteen bytes a line keeps the header readable in a diff.
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(shown "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new" "// Generated from ${shown} by cmake/embed_text.cmake; do not edit.
#pragma once

#include <string_view>

namespace lspcolor {
namespace embedded {
inline constexpr char ${NAME}Bytes[${size} + 1] = {
    ${bytes}'\\0'};
}  // namespace embedded

inline constexpr std::string_view ${NAME}(embedded::${NAME}Bytes, ${size});

}  // namespace lspcolor
")
# Written only when it changed, so an unchanged file rebuilds nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
