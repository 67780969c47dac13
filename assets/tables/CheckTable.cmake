# Refuses a table that the game page cannot draw from. Run after EncodeTable.cmake with the
# same -DPROTOC, -DPROTO_DIR, -DMESSAGE, -DINPUT and -DOUTPUT; reads the encoded file back in
# protoc's canonical text form, so any layout of the source is checked the same way.
#  - Task table: the page draws three tasks with IDs from 1 to the number of records, and keeps
#    one counter per target value, so at least three of those IDs must be present and their
#    targetLevel values must all differ.
#  - Talk table: lines 1 to 3 are the fixed lines, the random line is drawn from 4 to the last
#    ID and never repeats the one before, so IDs must run 1 to N without gaps and N >= 5.
cmake_policy(SET CMP0057 NEW)
execute_process(
  COMMAND ${PROTOC} --proto_path=${PROTO_DIR} --decode=${MESSAGE} DataCfg.proto
  INPUT_FILE ${OUTPUT}
  OUTPUT_VARIABLE decoded
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "cannot read back ${OUTPUT}:\n${errors}")
endif()

# One list entry per record: its block of "name: value" lines.
string(REGEX MATCHALL "items {[^}]*}" records "${decoded}")
list(LENGTH records count)

function(refuse why)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "table ${INPUT} is refused: ${why}")
endfunction()

function(field_of record name out)
  if(record MATCHES "[ \n]${name}: ([0-9-]+)")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(ids "")
set(levels "")
foreach(record IN LISTS records)
  field_of("${record}" ID id)
  list(APPEND ids ${id})
  if(MESSAGE MATCHES "TaskDataConfig")
    field_of("${record}" targetLevel level)
    if(id GREATER_EQUAL 1 AND id LESS_EQUAL count)
      if(level IN_LIST levels)
        refuse("two drawable tasks have the targetLevel ${level}; the page counts one task per target value")
      endif()
      list(APPEND levels ${level})
    endif()
  endif()
endforeach()

if(MESSAGE MATCHES "TaskDataConfig")
  list(LENGTH levels drawable)
  if(drawable LESS 3)
    refuse("it holds ${drawable} tasks with IDs from 1 to ${count}; three are drawn per game")
  endif()
else()
  foreach(id RANGE 1 ${count})
    if(NOT id IN_LIST ids)
      refuse("the talk line ${id} is missing; IDs must run from 1 to ${count} without gaps")
    endif()
  endforeach()
  if(count LESS 5)
    refuse("it holds ${count} lines; lines 1 to 3 are fixed and at least two more are needed for the random line")
  endif()
endif()
