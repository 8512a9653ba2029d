# The Python package's tests, included by tests/CMakeLists.txt: the sdist
# and the wheel built and installed into fresh virtual environments
# (python_build), the package's own tests (python_package), the README's
# Sphinx and MkDocs sites built (python_sites) and seen in Chromium
# (browser_python_sites). Debian's interpreter by default: a Python first
# on PATH may be another, which does not see Debian's packages.
set(LSPCOLOR_PYTHON "/usr/bin/python3" CACHE FILEPATH "The Python the package is built and tested with")
set(python_dir "${PROJECT_SOURCE_DIR}/python")
set(python_out "${CMAKE_CURRENT_BINARY_DIR}/python")

# What this machine lacks, said at configure time as the other skips are.
if(NOT EXISTS "${LSPCOLOR_PYTHON}")
  list(APPEND LSPCOLOR_SKIPPED "python_build, python_package, python_sites, browser_python_sites: no Python at \
${LSPCOLOR_PYTHON} (apt-get install python3, or -DLSPCOLOR_PYTHON=PATH)")
else()
  foreach(part build sites stubs)
    execute_process(COMMAND "${LSPCOLOR_PYTHON}" "${python_dir}/tests/missing_packages.py" ${part}
                    OUTPUT_VARIABLE python_missing_${part} OUTPUT_STRIP_TRAILING_WHITESPACE)
  endforeach()
  if(python_missing_build)
    list(APPEND LSPCOLOR_SKIPPED "python_build, python_package, python_sites, browser_python_sites: \
${LSPCOLOR_PYTHON} lacks what the package needs (apt-get install ${python_missing_build})")
  else()
    if(python_missing_sites)
      list(APPEND LSPCOLOR_SKIPPED "python_sites, browser_python_sites: ${LSPCOLOR_PYTHON} lacks what the sites \
need (apt-get install ${python_missing_sites})")
    endif()
    if(python_missing_stubs)
      list(APPEND LSPCOLOR_SKIPPED "the type stub checks of python_package: no mypy for ${LSPCOLOR_PYTHON} \
(apt-get install ${python_missing_stubs})")
    endif()
  endif()
  if(NOT IS_DIRECTORY "${LSPCOLOR_CORPUS_DIR}")
    list(APPEND LSPCOLOR_SKIPPED "the real-file part of python_package: no folder ${LSPCOLOR_CORPUS_DIR}")
  endif()
endif()

add_test(NAME python_build COMMAND sh "${python_dir}/tests/build_and_install.sh" "${LSPCOLOR_PYTHON}" "${python_out}")
set_tests_properties(python_build PROPERTIES FIXTURES_SETUP python_venv TIMEOUT 900)

# The venv's interpreter, or a skip when python_build made none.
set(python_in_venv sh "${python_dir}/tests/in_venv.sh" "${python_out}")
add_test(NAME python_package
  COMMAND ${python_in_venv} -m unittest discover -v -s "${python_dir}/tests" -t "${python_dir}/tests"
  WORKING_DIRECTORY "${python_out}")
add_test(NAME python_sites COMMAND ${python_in_venv} "${python_dir}/tests/build_sites.py" "${python_out}/sites"
         WORKING_DIRECTORY "${python_out}")
set_tests_properties(python_package python_sites PROPERTIES
  FIXTURES_REQUIRED python_venv SKIP_REGULAR_EXPRESSION "suite skipped:" TIMEOUT 900
  # No __pycache__ beside the tests: they never write into the source tree.
  ENVIRONMENT "LSPCOLOR=$<TARGET_FILE:lspcolor>;LSPCOLOR_TOKEN_DUMP=$<TARGET_FILE:lspcolor_token_dump>;LSPCOLOR_CORPUS_DIR=${LSPCOLOR_CORPUS_DIR};PYTHONDONTWRITEBYTECODE=1")
set_tests_properties(python_build PROPERTIES SKIP_REGULAR_EXPRESSION "suite skipped:")
set_tests_properties(python_sites PROPERTIES FIXTURES_SETUP python_sites_built)

if(NODE)
  if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/browser/node_modules/playwright-core")
    list(APPEND LSPCOLOR_SKIPPED "browser_python_sites: playwright-core not installed (run: npm ci --prefix tests/browser)")
  elseif(NOT CHROMIUM AND NOT DEFINED ENV{CHROMIUM})
    list(APPEND LSPCOLOR_SKIPPED "browser_python_sites: no Chromium on PATH (apt-get install chromium)")
  endif()
  add_test(NAME browser_python_sites COMMAND ${NODE} --test python-sites.test.mjs
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/browser)
  set_tests_properties(browser_python_sites PROPERTIES
    FIXTURES_REQUIRED python_sites_built SKIP_REGULAR_EXPRESSION "suite skipped:" TIMEOUT 600
    ENVIRONMENT "LSPCOLOR_PYTHON_SITES=${python_out}/sites;LSPCOLOR_SCREENSHOT_DIR=${CMAKE_CURRENT_BINARY_DIR}/screenshots")
else()
  list(APPEND LSPCOLOR_SKIPPED "browser_python_sites: no Node.js (apt-get install nodejs npm)")
endif()
