# A build that has no web page in one file (here: one named that does not
# exist) must refuse both the install and every package, saying what is
# missing and both ways out, before it builds or installs anything;
# configuring it says so as a warning.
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

# The whole install, and the program's part alone (what the Debian package holds).
foreach(component "" runtime)
  set(only)
  if(component)
    set(only --component ${component})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${build}" --prefix "${WORK}/prefix" ${only}
                  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(status EQUAL 0)
    message(FATAL_ERROR "installed without the web page (${only})")
  endif()
  expect_refusal("the install (${only})" "${said}")
  file(GLOB_RECURSE left "${WORK}/prefix/*")
  if(left)
    message(FATAL_ERROR "the refused install left ${left}")
  endif()
endforeach()

# Each generator the project packages with, and one it does not name.
foreach(generator DEB ZIP TGZ)
  execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ${generator} WORKING_DIRECTORY "${build}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(status EQUAL 0)
    message(FATAL_ERROR "cpack -G ${generator} made a package without the web page")
  endif()
  expect_refusal("cpack -G ${generator}" "${said}")
endforeach()
# Refused at once: nothing built, nothing packaged.
file(GLOB left "${build}/lspcolor" "${build}/lspcolor-*" "${build}/lspcolor_*")
if(left)
  message(FATAL_ERROR "the refused cpack built or left ${left}")
endif()
file(REMOVE_RECURSE "${WORK}")
