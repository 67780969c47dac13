# The tests of the WebAssembly build, run under Node: the engine's base folder (the number
# texts among it, whose table must hold with this standard library as with the desktop's),
# and the traced game, whose trace must equal the native build's line for line.
if(NOT VORNEX_TESTS)
  return()
endif()

file(GLOB base_test_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/engine/base/*.cpp)
add_executable(test_engine_base ${base_test_sources})
target_link_libraries(test_engine_base PRIVATE vornex_engine GTest::gtest GTest::gtest_main)
target_link_options(test_engine_base PRIVATE ${web_link_options} ${web_node_options})
add_test(NAME test_engine_base COMMAND node $<TARGET_FILE:test_engine_base>)

add_test(NAME web_trace_matches_native
  COMMAND bash ${PROJECT_SOURCE_DIR}/web/tests/trace-matches-native.sh
          ${PROJECT_BINARY_DIR}/vornex-node.js ${VORNEX_HOST_BUILD_DIR}
          ${PROJECT_SOURCE_DIR}/bench/perf/swipes.script)
set_tests_properties(test_engine_base web_trace_matches_native PROPERTIES
  TIMEOUT ${VORNEX_TEST_TIMEOUT} ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")

# The page program of the browser test that fetches bundles over https (web/tests).
add_executable(fetch_bundles ${PROJECT_SOURCE_DIR}/web/tests/fetch-bundles.cpp)
target_link_libraries(fetch_bundles PRIVATE vornex_engine)
target_link_options(fetch_bundles PRIVATE ${web_link_options} "SHELL:-s ENVIRONMENT=web")
set_target_properties(fetch_bundles PROPERTIES OUTPUT_NAME fetch-bundles SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
