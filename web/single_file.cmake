# Makes lspcolor-web.html, the web page as one file that needs nothing
# beside it: the module (base64), the worker's code and the page's code are
# inlined into index.html, and the parts of index.html that only the served
# folder needs are left out. chardet (the code-page detector, CHARDET:
# chardet_bundle.cmake's script form, its licence notice on top) is inlined
# before the page's code. Run as
#   cmake -DWEB=SOURCE_FOLDER -DWASM=lspcolor.wasm -DCHARDET=chardet-script.js -DOUTPUT=lspcolor-web.html
#         -P single_file.cmake

cmake_policy(VERSION 3.25)

# The module as base64, three bytes at a time (read in chunks: CMake copies
# a string for every substring).
file(READ "${WASM}" hex HEX)
string(LENGTH "${hex}" hexLength)
set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
set(base64 "")
set(start 0)
while(start LESS hexLength)
  string(SUBSTRING "${hex}" ${start} 3000 chunk)
  string(LENGTH "${chunk}" chunkLength)
  set(at 0)
  while(at LESS chunkLength)
    string(SUBSTRING "${chunk}" ${at} 6 group)
    string(LENGTH "${group}" groupLength)  # 6, or 2 or 4 at the very end
    string(APPEND group "0000")
    string(SUBSTRING "${group}" 0 6 group)
    math(EXPR value "0x${group}")
    foreach(shift 18 12 6 0)
      math(EXPR digit "(${value} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${digit} 1 letter)
      string(APPEND base64 "${letter}")
    endforeach()
    if(groupLength EQUAL 2)
      string(REGEX REPLACE "..$" "==" base64 "${base64}")
    elseif(groupLength EQUAL 4)
      string(REGEX REPLACE ".$" "=" base64 "${base64}")
    endif()
    math(EXPR at "${at} + 6")
  endwhile()
  math(EXPR start "${start} + 3000")
endwhile()

# The modules as plain scripts: no import lines, no export keywords.
function(read_as_script file result)
  file(READ "${WEB}/${file}" code)
  string(REGEX REPLACE "(^|\n)import [^\n]*" "\\1" code "${code}")
  string(REGEX REPLACE "(^|\n)export " "\\1" code "${code}")
  if(code MATCHES "</script")
    message(FATAL_ERROR "${file} holds </script, which would end its inline script")
  endif()
  set(${result} "${code}" PARENT_SCOPE)
endfunction()
read_as_script(converter.js converter)
read_as_script(worker.js worker)
read_as_script(single_host.js host)
read_as_script(conversions.js conversions)
read_as_script(reading.js reading)
read_as_script(charset_guess.js charset_guess)
read_as_script(charset_offer.js charset_offer)
read_as_script(preview_scheme.js preview_scheme)
read_as_script(zip_archive.js zip_archive)
read_as_script(page.js page)
file(READ "${CHARDET}" chardet)
if(chardet MATCHES "</script")
  message(FATAL_ERROR "${CHARDET} holds </script, which would end its inline script")
endif()

file(READ "${WEB}/index.html" html)
# Each piece between "<!-- served: -->" and "<!-- :served -->" (and the
# line end after it) is for the served folder only.
while(TRUE)
  string(FIND "${html}" "<!-- served: -->" from)
  string(FIND "${html}" "<!-- :served -->\n" to)
  if(from EQUAL -1 OR to LESS from)
    break()
  endif()
  string(SUBSTRING "${html}" 0 ${from} before)
  math(EXPR after "${to} + 17")
  string(SUBSTRING "${html}" ${after} -1 rest)
  set(html "${before}${rest}")
endwhile()
string(REPLACE "</body>" "<script type=\"text/plain\" id=\"lspcolor-module\">${base64}</script>
<script type=\"text/plain\" id=\"lspcolor-worker\">${converter}
${worker}</script>
<script>
(() => {
${chardet}
${converter}
${host}
${conversions}
${reading}
${charset_guess}
${charset_offer}
${preview_scheme}
${zip_archive}
${page}
})();
</script>
</body>" html "${html}")
file(WRITE "${OUTPUT}" "${html}")
