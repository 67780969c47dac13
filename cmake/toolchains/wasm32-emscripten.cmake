# Builds for WebAssembly with Debian's emscripten, against the libraries that
# cmake/web/build-libraries.sh builds from Debian's source packages into a prefix in the cache
# folder (scripts/bootstrap --web). The prefix comes from the environment's VORNEX_WEB_PREFIX;
# without it the script is asked, which builds it when it is missing.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The script is asked at every configure unless the environment names a prefix: a changed
# recipe keys a new prefix, and a build folder must not keep linking the old one (a second ask
# of an unchanged recipe builds nothing).
if(DEFINED ENV{VORNEX_WEB_PREFIX})
  set(VORNEX_WEB_PREFIX $ENV{VORNEX_WEB_PREFIX})
else()
  execute_process(
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../web/build-libraries.sh
    OUTPUT_VARIABLE VORNEX_WEB_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE prefix_result)
  if(NOT prefix_result EQUAL 0)
    message(FATAL_ERROR "the wasm libraries could not be built (cmake/web/build-libraries.sh)")
  endif()
endif()
set(VORNEX_WEB_PREFIX ${VORNEX_WEB_PREFIX} CACHE PATH "The wasm libraries' prefix" FORCE)
list(APPEND CMAKE_FIND_ROOT_PATH ${VORNEX_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${VORNEX_WEB_PREFIX})
# Programs (protoc) come from this machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# Debian's emscripten runs its optimiser under the machine's Node, which finds the modules
# Debian ships (acorn) only through this folder.
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# C++ exceptions are caught in the game (the command line, JSON replies); emscripten's default
# only aborts on them. The coroutines of emscripten's libc++ are the experimental ones, which
# its compiler calls deprecated (engine/base/Coroutine.h).
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -Wno-deprecated-experimental-coroutine")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
