# The web page in one file, lspcolor-web.html, which the install and the
# packages carry beside the program. LSPCOLOR_WEB_PAGE says where it comes
# from:
#   FILE   that file (the WebAssembly build's, or one made elsewhere; a
#          relative name is taken from the source folder);
#   empty  build-wasm/lspcolor-web.html when the WebAssembly build was made
#          first, as docs/web-page.md orders it; else this build makes the page
#          itself in wasm/ when the WebAssembly toolchain works here;
#   OFF    none: the install and the packages go without it.
# With no page and no OFF, cmake --install goes on without it and says so
# on its last line (LSPCOLOR_WEB_PAGE_LEFT_OUT, which CMakeLists.txt
# installs last), while cpack refuses: a package without the page the
# manual lists would break its promise quietly.
# Sets LSPCOLOR_WEB_PAGE_FILE (the page to install, or empty) and
# LSPCOLOR_WEB_PAGE_STATE (FILE, BUILT, OFF or MISSING).
set(LSPCOLOR_WEB_PAGE "" CACHE STRING
  "lspcolor-web.html to install with the program; empty: the WebAssembly build's, else made here; OFF: none")

set(wasm_build_page "${PROJECT_SOURCE_DIR}/build-wasm/lspcolor-web.html")
set(LSPCOLOR_WEB_PAGE_FILE "")
if(LSPCOLOR_WEB_PAGE STREQUAL "OFF")
  set(LSPCOLOR_WEB_PAGE_STATE OFF)
elseif(NOT LSPCOLOR_WEB_PAGE STREQUAL "")
  get_filename_component(named_page "${LSPCOLOR_WEB_PAGE}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
  if(EXISTS "${named_page}" AND NOT IS_DIRECTORY "${named_page}")
    set(LSPCOLOR_WEB_PAGE_STATE FILE)
    set(LSPCOLOR_WEB_PAGE_FILE "${named_page}")
  else()
    set(LSPCOLOR_WEB_PAGE_STATE MISSING)
    set(missing_why "there is no file ${named_page} (-DLSPCOLOR_WEB_PAGE)")
    set(how_to_add "name a page that exists with -DLSPCOLOR_WEB_PAGE=FILE")
  endif()
elseif(EXISTS "${wasm_build_page}")
  set(LSPCOLOR_WEB_PAGE_STATE FILE)
  set(LSPCOLOR_WEB_PAGE_FILE "${wasm_build_page}")
else()
  # A probe that must compile and link for wasm32-wasi, with wasm-opt
  # found, as the WebAssembly build does; kept once it works, tried again
  # at each configure until then.
  if(NOT LSPCOLOR_WASM_TOOLCHAIN_WORKS)
    set(probe "${PROJECT_BINARY_DIR}/wasm-probe")
    file(REMOVE_RECURSE "${probe}")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -S "${PROJECT_SOURCE_DIR}/cmake/wasm-probe" -B "${probe}"
              "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/wasm32-wasi.cmake"
      RESULT_VARIABLE configured OUTPUT_QUIET ERROR_QUIET)
    set(built 1)
    if(configured EQUAL 0)
      execute_process(COMMAND ${CMAKE_COMMAND} --build "${probe}" RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
    endif()
    file(REMOVE_RECURSE "${probe}")
    if(built EQUAL 0)
      set(LSPCOLOR_WASM_TOOLCHAIN_WORKS ON CACHE INTERNAL "The WebAssembly toolchain builds here")
    endif()
  endif()
  # The page's own npm packages (its code-page detector and the bundler
  # that makes it one script), which the WebAssembly build stops without.
  set(web_packages "${PROJECT_SOURCE_DIR}/web/node_modules")
  if(EXISTS "${web_packages}/chardet/package.json" AND EXISTS "${web_packages}/.bin/esbuild")
    set(web_packages_installed ON)
  else()
    set(web_packages_installed OFF)
  endif()
  if(LSPCOLOR_WASM_TOOLCHAIN_WORKS AND web_packages_installed)
    # The WebAssembly build of the same sources in wasm/, made with this
    # build (a few seconds) and made again when they change.
    include(ExternalProject)
    set(LSPCOLOR_WEB_PAGE_STATE BUILT)
    set(LSPCOLOR_WEB_PAGE_FILE "${PROJECT_BINARY_DIR}/wasm/lspcolor-web.html")
    ExternalProject_Add(lspcolor_web_page
      SOURCE_DIR "${PROJECT_SOURCE_DIR}"
      BINARY_DIR "${PROJECT_BINARY_DIR}/wasm"
      PREFIX "${PROJECT_BINARY_DIR}/wasm-steps"
      CMAKE_ARGS "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/wasm32-wasi.cmake" -DCMAKE_BUILD_TYPE=Release
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS "${LSPCOLOR_WEB_PAGE_FILE}")
  elseif(LSPCOLOR_WASM_TOOLCHAIN_WORKS)
    set(LSPCOLOR_WEB_PAGE_STATE MISSING)
    set(missing_why "the web page's npm packages are not installed")
    string(CONCAT how_to_add "run npm ci --prefix ${PROJECT_SOURCE_DIR}/web "
      "(or name a page with -DLSPCOLOR_WEB_PAGE=FILE)")
  else()
    set(LSPCOLOR_WEB_PAGE_STATE MISSING)
    set(missing_why "the WebAssembly toolchain does not build here")
    string(CONCAT how_to_add "install the WebAssembly toolchain (apt-get install clang-14 lld-14 wasi-libc "
      "libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 binaryen) and the page's npm packages "
      "(npm ci --prefix ${PROJECT_SOURCE_DIR}/web), or name a page with -DLSPCOLOR_WEB_PAGE=FILE")
  endif()
endif()

set(LSPCOLOR_WEB_PAGE_LEFT_OUT "")
if(LSPCOLOR_WEB_PAGE_STATE STREQUAL "MISSING")
  string(CONCAT LSPCOLOR_WEB_PAGE_REFUSAL
    "No web page in one file (lspcolor-web.html) for the packages: ${missing_why}. "
    "To package it: ${how_to_add}, then configure again; or configure with -DLSPCOLOR_WEB_PAGE=OFF to package "
    "without it.")
  message(WARNING "${LSPCOLOR_WEB_PAGE_REFUSAL} Until then cmake --install leaves it out and cpack refuses.")
  # One line, the install's last: what it left out, and how to add it.
  string(CONCAT LSPCOLOR_WEB_PAGE_LEFT_OUT
    "Installed without the web page in one file (lspcolor-web.html): ${missing_why}. To add it: "
    "${how_to_add}, configure and build again, then install again.")
  # cpack reads this first, before it builds or installs anything.
  file(WRITE "${PROJECT_BINARY_DIR}/CPackWebPage.cmake" "message(FATAL_ERROR [==[${LSPCOLOR_WEB_PAGE_REFUSAL}]==])\n")
  set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackWebPage.cmake")
endif()
