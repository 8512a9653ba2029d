# A build that has no web page in one file (here: one named that does not
# exist): configuring warns, saying what is missing and both ways out; the
# install goes on without the page and says so on its last line, naming
# what it left out and how to add it; every package is refused before
# anything is built or packaged.
#   cmake -DSOURCE_DIR=... -DWORK=... -P web_page_refusal.cmake
file(REMOVE_RECURSE "${WORK}")
set(build "${WORK}/build")
set(missing "${WORK}/nowhere/lspcolor-web.html")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}" -DCMAKE_BUILD_TYPE=Release
                        "-DLSPCOLOR_WEB_PAGE=${missing}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE warned)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring without the web page failed: ${warned}")
endif()

function(expect_refusal what)
  string(FIND "${ARGN}" "-DLSPCOLOR_WEB_PAGE=OFF" off)
  string(FIND "${ARGN}" "-DLSPCOLOR_WEB_PAGE=FILE" file)
  string(FIND "${ARGN}" "${missing}" named)
  if(off EQUAL -1 OR file EQUAL -1 OR named EQUAL -1)
    message(FATAL_ERROR "${what} does not say what is missing and both ways out: ${ARGN}")
  endif()
endfunction()
expect_refusal("configuring" "${warned}")

# Each generator the project packages with, and one it does not name:
# refused at once, before the build below, so nothing is built or packaged.
foreach(generator DEB ZIP TGZ)
  execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ${generator} WORKING_DIRECTORY "${build}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(status EQUAL 0)
    message(FATAL_ERROR "cpack -G ${generator} made a package without the web page")
  endif()
  expect_refusal("cpack -G ${generator}" "${said}")
endforeach()
file(GLOB left "${build}/lspcolor" "${build}/lspcolor-site" "${build}/lspcolor-site-map" "${build}/lspcolor-*.zip"
               "${build}/lspcolor-*.tar.gz" "${build}/lspcolor_*.deb" "${build}/_CPack_Packages")
if(left)
  message(FATAL_ERROR "the refused cpack built or left ${left}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}" --parallel 4
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the build without the web page failed: ${problem}")
endif()

# The whole install, and the program's part alone (what the Debian package
# holds): the programs go in, the page stays out, and the last line says
# so, with the way to add it.
foreach(component "" runtime)
  set(only)
  if(component)
    set(only --component ${component})
  endif()
  file(REMOVE_RECURSE "${WORK}/prefix")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${build}" --prefix "${WORK}/prefix" ${only}
                  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the install without the web page failed (${only}): ${said}${problem}")
  endif()
  string(REGEX REPLACE "\n$" "" said "${said}")
  string(REGEX REPLACE ".*\n" "" last_line "${said}")
  string(FIND "${last_line}" "without the web page in one file (lspcolor-web.html)" left_out)
  string(FIND "${last_line}" "${missing}" named)
  string(FIND "${last_line}" "To add it: name a page that exists with -DLSPCOLOR_WEB_PAGE=FILE" how)
  if(left_out EQUAL -1 OR named EQUAL -1 OR how EQUAL -1)
    message(FATAL_ERROR "the install's last line (${only}) does not say what it left out and how to add it: "
                        "'${last_line}'")
  endif()
  foreach(file bin/lspcolor bin/lspcolor-site bin/lspcolor-site-map share/man/man1/lspcolor.1.gz
               share/man/man1/lspcolor-site.1.gz share/man/man1/lspcolor-site-map.1.gz share/lspcolor/lspcolor.css)
    if(NOT EXISTS "${WORK}/prefix/${file}")
      message(FATAL_ERROR "the install without the web page (${only}) lacks ${file}")
    endif()
  endforeach()
  if(EXISTS "${WORK}/prefix/share/lspcolor/lspcolor-web.html")
    message(FATAL_ERROR "installed a web page that does not exist (${only})")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
