# Encodes one table from protobuf text format into its binary file.
# Run with: cmake -DPROTOC=... -DPROTO_DIR=... -DMESSAGE=... -DINPUT=... -DOUTPUT=... -P EncodeTable.cmake
# A table that does not parse or lacks a required field fails the build with protoc's message,
# and leaves no stale file.
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
execute_process(
  COMMAND ${PROTOC} --proto_path=${PROTO_DIR} --encode=${MESSAGE} DataCfg.proto
  INPUT_FILE ${INPUT}
  OUTPUT_FILE ${OUTPUT}.part
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
# protoc only warns about a record that lacks a required field; the game refuses such a table
# when it loads it, so it must not get past the build either.
if(NOT result EQUAL 0 OR errors MATCHES "missing required fields")
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "cannot encode ${INPUT} as ${MESSAGE}:\n${errors}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
