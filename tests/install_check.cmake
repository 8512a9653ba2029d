# Installs the build into a fresh prefix and runs the installed program.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DEXAMPLE=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" --strip
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed: ${status}")
endif()
foreach(file bin/lspcolor share/man/man1/lspcolor.1.gz share/doc/lspcolor/copyright
             share/doc/lspcolor/changelog.gz)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/lspcolor" "${EXAMPLE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE page)
if(NOT status EQUAL 0 OR NOT page MATCHES "^<HTML>\n.*\n</PRE>\n</BODY>\n</HTML>\n$")
  message(FATAL_ERROR "installed program did not write a whole page (status ${status})")
endif()
file(REMOVE_RECURSE "${PREFIX}")
