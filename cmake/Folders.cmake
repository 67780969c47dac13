# Helpers that turn folders into targets, so that adding a source or test file
# never needs a CMake edit.

# vornex_glob_sources(VAR DIR [EXCLUDE file...]): all .cpp files below DIR.
function(vornex_glob_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${excluded}$")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
