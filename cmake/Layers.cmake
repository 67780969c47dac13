# Folders as layer libraries: each folder of engine/ and of src/ is a library of its own that
# names the folders it uses. Its headers are published through an include root of its own in
# the build tree, and a library sees only the roots of the libraries it links: an include of a
# folder that a library does not use (directly or through one it uses) fails to compile.
#
# The declared graph is also written down for the layer check among the tests
# (cmake/CheckLayers.cmake), which holds each file to the folders its own library names.

# vornex_platform_sources(VAR): the sources in VAR for the platform of this build. A platform
# seam is one class with one header and a source per platform: X.cpp beside the header for the
# desktop, browser/X.cpp for the browser (WebAssembly), which replaces it there.
function(vornex_platform_sources var)
  set(kept "")
  foreach(source IN LISTS ${var})
    get_filename_component(dir ${source} DIRECTORY)
    get_filename_component(file ${source} NAME)
    get_filename_component(dir_name ${dir} NAME)
    if(dir_name STREQUAL "browser")
      if(EMSCRIPTEN)
        list(APPEND kept ${source})
      endif()
    elseif(NOT (EMSCRIPTEN AND EXISTS ${dir}/browser/${file}))
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# vornex_layer(GROUP NAME DIR SPELLING TARGET_PREFIX [RECURSE] [USES folders...]
#              [PUBLIC libs...] [PRIVATE libs...])
#   GROUP          the graph the folder belongs to ("engine" or "game")
#   NAME           the folder below the group's source directory ("ui", "core/util")
#   DIR            the group's source directory
#   SPELLING       how the folder's headers are included, the path before the file name
#                  ("engine/ui" or "core/util")
#   TARGET_PREFIX  the library is TARGET_PREFIX followed by NAME with "/" as "_"
#   RECURSE        the sources of sub-folders belong to this library too
#   USES           the folders of the same group this one uses; each must be declared first,
#                  so the graph has no cycle
function(vornex_layer)
  cmake_parse_arguments(ARG "RECURSE" "GROUP;NAME;DIR;SPELLING;TARGET_PREFIX"
                        "USES;PUBLIC;PRIVATE" ${ARGN})
  string(REPLACE "/" "_" flat ${ARG_NAME})
  set(target ${ARG_TARGET_PREFIX}${flat})
  set(root ${CMAKE_CURRENT_BINARY_DIR}/include/${flat})
  get_filename_component(link_parent ${root}/${ARG_SPELLING} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  if(NOT EXISTS ${root}/${ARG_SPELLING})
    file(CREATE_LINK ${ARG_DIR}/${ARG_NAME} ${root}/${ARG_SPELLING} SYMBOLIC)
  endif()

  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/${ARG_NAME}/*.cpp")
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/${ARG_NAME}/*.cpp")
  endif()
  vornex_platform_sources(sources)
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
    set(private PRIVATE)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
    set(private INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${root})

  foreach(used IN LISTS ARG_USES)
    string(REPLACE "/" "_" used_flat ${used})
    if(NOT TARGET ${ARG_TARGET_PREFIX}${used_flat})
      message(FATAL_ERROR "${ARG_GROUP} folder ${ARG_NAME} uses ${used}, which is not declared "
                          "before it: declare the folders from the bottom up")
    endif()
    target_link_libraries(${target} ${scope} ${ARG_TARGET_PREFIX}${used_flat})
  endforeach()
  if(ARG_PUBLIC)
    target_link_libraries(${target} ${scope} ${ARG_PUBLIC})
  endif()
  if(ARG_PRIVATE)
    target_link_libraries(${target} ${private} ${ARG_PRIVATE})
  endif()

  # The graph as "name:used,used|name:used", which passes through a command line whole.
  list(JOIN ARG_USES "," used_text)
  set_property(GLOBAL APPEND PROPERTY VORNEX_${ARG_GROUP}_LAYERS "${ARG_NAME}:${used_text}")
  set_property(GLOBAL APPEND PROPERTY VORNEX_${ARG_GROUP}_TARGETS ${target})
endfunction()

# vornex_layer_graph(GROUP VAR): the declared graph of GROUP, bottom first, as the layer check
# reads it.
function(vornex_layer_graph group out)
  get_property(layers GLOBAL PROPERTY VORNEX_${group}_LAYERS)
  list(JOIN layers "|" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
