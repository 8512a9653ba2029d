# Makes chardet (the npm package that the page's guess of code pages asks,
# written as CommonJS modules) one script for a browser, with the package's
# licence notice at its top, as that licence asks of every copy. FORMAT esm
# is the served folder's chardet.js (`import chardet from './chardet.js'`);
# iife is the single file's copy, which defines `chardet` in its scope. Run as
#   cmake -DESBUILD=esbuild -DPACKAGE=node_modules/chardet -DFORMAT=esm|iife -DOUTPUT=FILE -P chardet_bundle.cmake

cmake_policy(VERSION 3.25)

set(format_options --format=esm)
if(FORMAT STREQUAL "iife")
  set(format_options --format=iife --global-name=chardet)
endif()
execute_process(
  COMMAND "${ESBUILD}" "${PACKAGE}/lib/index.js" --bundle --platform=browser --minify --log-level=warning
          ${format_options}
  OUTPUT_VARIABLE code
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "esbuild could not bundle ${PACKAGE} (status ${status})")
endif()
file(READ "${PACKAGE}/package.json" manifest)
string(JSON version GET "${manifest}" version)
string(JSON licence GET "${manifest}" license)
file(READ "${PACKAGE}/LICENSE" notice)
file(WRITE "${OUTPUT}" "/*! chardet ${version} (https://github.com/runk/node-chardet), licence ${licence}:\n\n${notice}*/\n${code}")
