# The web page in one file, lspcolor-web.html, which the install and the
# packages carry beside the program. LSPCOLOR_WEB_PAGE says where it comes
# from:
#   FILE   that file (the WebAssembly build's, or one made elsewhere; a
#          relative name is taken from the source folder);
#   empty  build-wasm/lspcolor-web.html when the WebAssembly build was made
#          first, as the README orders it; else this build makes the page
#          itself in wasm/ when the WebAssembly toolchain works here;
#   OFF    none: the install and the packages go without it.
# With no page and no OFF, the install and cpack refuse: a package without
# the page the manual lists would break its promise quietly.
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
    string(CONCAT missing_why "there is no ${wasm_build_page}, and the web page's npm packages are not "
      "installed (run: npm ci --prefix ${PROJECT_SOURCE_DIR}/web)")
  else()
    set(LSPCOLOR_WEB_PAGE_STATE MISSING)
    set(missing_why "there is no ${wasm_build_page} and the WebAssembly toolchain does not build here")
  endif()
endif()

if(LSPCOLOR_WEB_PAGE_STATE STREQUAL "MISSING")
  string(CONCAT LSPCOLOR_WEB_PAGE_REFUSAL
    "No web page in one file (lspcolor-web.html) for the install and the packages: ${missing_why}. "
    "Either install the WebAssembly toolchain and the web page's npm packages (the README's \"In the browser\" "
    "names them) or make "
    "the WebAssembly build first, or name the page with -DLSPCOLOR_WEB_PAGE=FILE, and configure again; "
    "or configure with -DLSPCOLOR_WEB_PAGE=OFF to install and package without it.")
  message(WARNING "${LSPCOLOR_WEB_PAGE_REFUSAL} Until then cmake --install and cpack refuse.")
  # Before any other install rule, so that a refused install leaves nothing.
  if(WIN32)
    install(CODE "message(FATAL_ERROR [==[${LSPCOLOR_WEB_PAGE_REFUSAL}]==])")
  else()
    install(CODE "message(FATAL_ERROR [==[${LSPCOLOR_WEB_PAGE_REFUSAL}]==])" COMPONENT runtime)
  endif()
  # cpack reads this first, before it builds or installs anything.
  file(WRITE "${PROJECT_BINARY_DIR}/CPackWebPage.cmake" "message(FATAL_ERROR [==[${LSPCOLOR_WEB_PAGE_REFUSAL}]==])\n")
  set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackWebPage.cmake")
endif()
