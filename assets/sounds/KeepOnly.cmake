# Removes every file below DIR that is not named in KEEP (a ;-separated list of file names),
# so that what an older build left in a folder that is packed whole never reaches a bundle.
#   cmake -DDIR=<folder> -DKEEP=<names> -P KeepOnly.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT DIR)
  message(FATAL_ERROR "KeepOnly.cmake needs DIR")
endif()
file(GLOB_RECURSE present LIST_DIRECTORIES false "${DIR}/*")
foreach(file IN LISTS present)
  get_filename_component(name "${file}" NAME)
  if(NOT name IN_LIST KEEP)
    message(STATUS "Removing stale ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
