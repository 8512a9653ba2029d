# Installs the build into a fresh prefix, runs the installed program, and
# builds a C program against the installed library twice (through its
# CMake package and through pkg-config); each must write the same page as
# the program.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DEXAMPLE=... -DCONSUMER=... -DVERSION=...
#         -DWEB_PAGE=... -DSTYLESHEET=... [-DCONSUMER_FLAGS=...] -P install_check.cmake
# WEB_PAGE: the web page in one file that must be installed, byte for byte;
# OFF: none must be; MISSING: none must be, and the install's last line
# must say what it left out and how to add it.
# The programs of a site (lspcolor-site, lspcolor-site-map) and their
# manuals come with every install; each installed program is run.
# STYLESHEET: the class markup's stylesheet, which a whole install must
# hold byte for byte.
# CONSUMER_FLAGS: compile and link flags the C program needs as well (a
# sanitized library wants the sanitizers' runtime).
file(REMOVE_RECURSE "${PREFIX}" "${PREFIX}-consumer")
set(web_page_file share/lspcolor/lspcolor-web.html)
set(stylesheet_file share/lspcolor/lspcolor.css)
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" --strip
                RESULT_VARIABLE status OUTPUT_VARIABLE said)
if(WEB_PAGE STREQUAL "MISSING")
  string(REGEX REPLACE "\n$" "" said "${said}")
  string(REGEX REPLACE ".*\n" "" last_line "${said}")
  if(NOT last_line MATCHES "^-- Installed without the web page in one file \\(lspcolor-web.html\\): .+\\. To add it: .+")
    message(FATAL_ERROR "the install's last line does not say what it left out and how to add it: '${last_line}'")
  endif()
endif()
set(installed bin/lspcolor bin/lspcolor-site bin/lspcolor-site-map share/man/man1/lspcolor.1.gz
              share/man/man1/lspcolor-site.1.gz share/man/man1/lspcolor-site-map.1.gz share/doc/lspcolor/copyright
              share/doc/lspcolor/changelog.gz include/lspcolor.h)
set(program "${PREFIX}/bin/lspcolor")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed: ${status}")
endif()
foreach(file IN LISTS installed)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(WEB_PAGE STREQUAL "OFF" OR WEB_PAGE STREQUAL "MISSING")
  if(EXISTS "${PREFIX}/${web_page_file}")
    message(FATAL_ERROR "installed ${web_page_file}, though none was to be")
  endif()
else()
  file(SHA256 "${WEB_PAGE}" wanted)
  if(NOT EXISTS "${PREFIX}/${web_page_file}")
    message(FATAL_ERROR "not installed: ${web_page_file}")
  endif()
  file(SHA256 "${PREFIX}/${web_page_file}" got)
  if(NOT got STREQUAL wanted)
    message(FATAL_ERROR "${web_page_file} is not ${WEB_PAGE}")
  endif()
endif()
# The stylesheet comes with every whole install, as it is in the tree.
file(SHA256 "${STYLESHEET}" wanted)
if(NOT EXISTS "${PREFIX}/${stylesheet_file}")
  message(FATAL_ERROR "not installed: ${stylesheet_file}")
endif()
file(SHA256 "${PREFIX}/${stylesheet_file}" got)
if(NOT got STREQUAL wanted)
  message(FATAL_ERROR "${stylesheet_file} is not ${STYLESHEET}")
endif()
# What only the Debian package carries stays out of a plain install.
if(EXISTS "${PREFIX}/share/lintian")
  message(FATAL_ERROR "installed the Debian package's lintian override")
endif()
execute_process(COMMAND "${program}" "${EXAMPLE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE page)
if(NOT status EQUAL 0 OR NOT page MATCHES "^<HTML>\n.*\n</PRE>\n</BODY>\n</HTML>\n$")
  message(FATAL_ERROR "${program} did not write a whole page (status ${status})")
endif()

# The installed programs of a site: the example's map, and a site of a
# folder that holds it.
execute_process(COMMAND "${PREFIX}/bin/lspcolor-site-map" "${EXAMPLE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE map ERROR_VARIABLE problem)
if(NOT status EQUAL 0 OR NOT map MATCHES "^lspcolor-site-map\t2\nsource\t[^\n]*gridlbl.lsp\n.*\nend\t[0-9]+\n$")
  message(FATAL_ERROR "the installed lspcolor-site-map wrote no map of ${EXAMPLE}: ${status} ${problem}")
endif()
set(site_source "${PREFIX}-site/source")
file(REMOVE_RECURSE "${PREFIX}-site")
file(COPY "${EXAMPLE}" DESTINATION "${site_source}")
get_filename_component(example_name "${EXAMPLE}" NAME)
execute_process(COMMAND "${PREFIX}/bin/lspcolor-site" "${site_source}" "${PREFIX}-site/output"
                RESULT_VARIABLE status ERROR_VARIABLE problem)
foreach(file index.html lspcolor.css ${example_name} ${example_name}.html)
  if(NOT status EQUAL 0 OR NOT EXISTS "${PREFIX}-site/output/${file}")
    message(FATAL_ERROR "the installed lspcolor-site made no ${file}: ${status} ${problem}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}-site")

function(expect_same_page program how)
  execute_process(COMMAND "${program}" "${EXAMPLE}" "${VERSION}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE library_page ERROR_VARIABLE problem)
  if(NOT status EQUAL 0 OR NOT library_page STREQUAL page)
    message(FATAL_ERROR "the C program built ${how} did not write the program's page: ${status} ${problem}")
  endif()
endfunction()

set(build "${PREFIX}-consumer")
string(REPLACE ";" " " consumer_flags "${CONSUMER_FLAGS}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${CONSUMER}" -B "${build}/cmake" "-DCMAKE_PREFIX_PATH=${PREFIX}"
                        "-DCMAKE_C_FLAGS=${consumer_flags}" "-DCMAKE_EXE_LINKER_FLAGS=${consumer_flags}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(status EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}/cmake" RESULT_VARIABLE status OUTPUT_QUIET)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the C program did not build with find_package(lspcolor)")
endif()
expect_same_page("${build}/cmake/convert" "with find_package(lspcolor)")

# A lack of memory is a return code, never an abort: 16 MiB of "#" make a
# page of 600 MB, far more than the 256 MB the program may have here.
# (Sanitizers reserve terabytes of address space, so not under them.)
if(NOT CONSUMER_FLAGS)
  set(hashes "${build}/hashes.lsp")
  string(REPEAT "#" 65536 block)
  file(WRITE "${hashes}" "")
  foreach(i RANGE 1 256)
    file(APPEND "${hashes}" "${block}")
  endforeach()
  execute_process(COMMAND sh -c "ulimit -v 262144 && exec \"$0\" \"$@\"" "${build}/cmake/convert" "${hashes}" "${VERSION}"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE problem)
  if(NOT status EQUAL 1 OR NOT problem STREQUAL "convert: lspcolor_page gave status 1\n")
    message(FATAL_ERROR "out of memory was not the return code LSPCOLOR_OUT_OF_MEMORY: ${status} ${problem}")
  endif()
endif()

find_program(PKG_CONFIG pkg-config)
find_program(CC NAMES cc gcc clang)
if(PKG_CONFIG AND CC)
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/lib/pkgconfig")
  execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs lspcolor OUTPUT_VARIABLE flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  execute_process(COMMAND "${CC}" ${CONSUMER_FLAGS} "${CONSUMER}/convert.c" ${flags} -o "${build}/convert-pc"
                  RESULT_VARIABLE built ERROR_VARIABLE problem)
  if(NOT status EQUAL 0 OR NOT built EQUAL 0)
    message(FATAL_ERROR "the C program did not build with pkg-config: ${problem}")
  endif()
  expect_same_page("${build}/convert-pc" "with pkg-config")
else()
  message(STATUS "pkg-config or a C compiler missing: the pkg-config build was not tried")
endif()
file(REMOVE_RECURSE "${PREFIX}" "${build}")
