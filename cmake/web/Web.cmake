# The WebAssembly build (the web preset): the game twice from the same objects, for the page
# (vornex.js and vornex.wasm, which web/index.html starts) and for Node (vornex-node.js, the
# headless, scripted and traced runs of the tests, reading the machine's files), and the test
# programs that run under Node. The assets are those of the native build named by
# VORNEX_HOST_BUILD_DIR: they are the same bytes on every platform, and the tools that make
# them run on this machine there.
set(VORNEX_HOST_BUILD_DIR "" CACHE PATH "A native build of the same sources, for its assets")
if(NOT VORNEX_HOST_BUILD_DIR)
  message(FATAL_ERROR "the web build takes its assets from a native build: set VORNEX_HOST_BUILD_DIR")
endif()

set(web_link_options
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=64MB"
  "SHELL:-s FORCE_FILESYSTEM=1"
  # The HTTP client's browser back end.
  "SHELL:-s FETCH=1")

# The page's game: its files come with the page (vornex.data), its user data folder lives on
# IndexedDB.
target_link_options(vornex PRIVATE ${web_link_options}
  -lidbfs.js
  "SHELL:-s ENVIRONMENT=web,worker"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency']")
set_target_properties(vornex PROPERTIES SUFFIX ".js")

# What a program that runs under Node links with: the machine's files, and the exit code.
set(web_node_options "SHELL:-s NODERAWFS=1" "SHELL:-s ENVIRONMENT=node" "SHELL:-s EXIT_RUNTIME=1"
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/node-pre.js")

# The same game under Node, on the machine's own files, ending with the program's exit code.
add_executable(vornex_node ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(vornex_node PRIVATE vornex_game CLI11::CLI11)
target_compile_definitions(vornex_node PRIVATE VORNEX_VERSION="${PROJECT_VERSION}")
target_link_options(vornex_node PRIVATE ${web_link_options}
  ${web_node_options})
set_target_properties(vornex_node PROPERTIES OUTPUT_NAME vornex-node SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/WebTests.cmake)
