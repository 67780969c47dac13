# Build steps that turn source assets into what the program reads at run time:
#   vornex_add_resource(FILE <src> DEST <path below Resources>)
#       copies a file into ${VORNEX_RESOURCES_DIR} (built-in resources);
#   vornex_add_bundle_source(BUNDLE <name> DIR <folder> [DEPENDS <targets>...]
#                            [BUNDLE_DEPENDS <bundle names>...])
#       makes every file below <folder> an asset of the bundle <name> (lower case); DEPENDS
#       names the targets that fill the folder, BUNDLE_DEPENDS the bundles it needs;
#   vornex_add_copied_bundle(BUNDLE <name> GLOBS <patterns>... [LABEL <text>])
#       makes the source files matching <patterns> (copied into the build tree) the assets
#       of the bundle <name>: page and developer templates with their images;
#   vornex_pack_bundles()
#       packs every registered folder into ${VORNEX_STREAMING_DIR}/<name> and writes the
#       manifest bundle ${VORNEX_STREAMING_DIR}/StreamingAssets, as the target vornex_assets
#       that the program depends on.
# Nothing these steps make is kept in the repository.

function(vornex_add_resource)
  cmake_parse_arguments(ARG "" "FILE;DEST" "" ${ARGN})
  if(NOT ARG_FILE OR NOT ARG_DEST)
    message(FATAL_ERROR "vornex_add_resource needs FILE and DEST")
  endif()
  get_filename_component(source ${ARG_FILE} ABSOLUTE)
  set(output ${VORNEX_RESOURCES_DIR}/${ARG_DEST})
  get_filename_component(output_dir ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
    DEPENDS ${source}
    COMMENT "Resource ${ARG_DEST}"
    VERBATIM)
  # A file made in one folder's CMakeLists is not visible to targets of another, so each
  # resource gets a target here that the packing target can depend on.
  string(MAKE_C_IDENTIFIER "vornex_resource_${ARG_DEST}" target)
  add_custom_target(${target} DEPENDS ${output})
  set_property(GLOBAL APPEND PROPERTY VORNEX_RESOURCE_TARGETS ${target})
endfunction()

function(vornex_add_bundle_source)
  cmake_parse_arguments(ARG "" "BUNDLE;DIR" "DEPENDS;BUNDLE_DEPENDS" ${ARGN})
  if(NOT ARG_BUNDLE OR NOT ARG_DIR)
    message(FATAL_ERROR "vornex_add_bundle_source needs BUNDLE and DIR")
  endif()
  string(TOLOWER ${ARG_BUNDLE} bundle)
  get_filename_component(folder ${ARG_DIR} ABSOLUTE)
  get_property(known GLOBAL PROPERTY VORNEX_BUNDLES)
  if(bundle IN_LIST known)
    message(FATAL_ERROR "bundle ${bundle} is registered twice")
  endif()
  set_property(GLOBAL APPEND PROPERTY VORNEX_BUNDLES ${bundle})
  set_property(GLOBAL PROPERTY VORNEX_BUNDLE_${bundle}_DIR ${folder})
  set_property(GLOBAL PROPERTY VORNEX_BUNDLE_${bundle}_TARGETS ${ARG_DEPENDS})
  set(dependencies "")
  foreach(dependency IN LISTS ARG_BUNDLE_DEPENDS)
    string(TOLOWER ${dependency} dependency)
    list(APPEND dependencies ${dependency})
  endforeach()
  set_property(GLOBAL PROPERTY VORNEX_BUNDLE_${bundle}_BUNDLE_DEPENDS ${dependencies})
endfunction()

function(vornex_add_copied_bundle)
  cmake_parse_arguments(ARG "" "BUNDLE;LABEL" "GLOBS" ${ARGN})
  if(NOT ARG_BUNDLE OR NOT ARG_GLOBS)
    message(FATAL_ERROR "vornex_add_copied_bundle needs BUNDLE and GLOBS")
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL "Asset")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_GLOBS})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${ARG_BUNDLE})
  set(outputs "")
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME)
    add_custom_command(
      OUTPUT ${folder}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${folder}/${name}
      DEPENDS ${source}
      COMMENT "${ARG_LABEL} ${name}"
      VERBATIM)
    list(APPEND outputs ${folder}/${name})
  endforeach()
  add_custom_target(vornex_${ARG_BUNDLE} ALL DEPENDS ${outputs})
  vornex_add_bundle_source(BUNDLE ${ARG_BUNDLE} DIR ${folder} DEPENDS vornex_${ARG_BUNDLE})
endfunction()

function(vornex_pack_bundles)
  get_property(bundles GLOBAL PROPERTY VORNEX_BUNDLES)
  get_property(resources GLOBAL PROPERTY VORNEX_RESOURCE_TARGETS)
  set(arguments "")
  set(targets "")
  foreach(bundle IN LISTS bundles)
    get_property(folder GLOBAL PROPERTY VORNEX_BUNDLE_${bundle}_DIR)
    get_property(bundle_targets GLOBAL PROPERTY VORNEX_BUNDLE_${bundle}_TARGETS)
    get_property(dependencies GLOBAL PROPERTY VORNEX_BUNDLE_${bundle}_BUNDLE_DEPENDS)
    string(REPLACE ";" "," dependency_text "${dependencies}")
    if(dependency_text)
      list(APPEND arguments "${bundle}=${folder}:${dependency_text}")
    else()
      list(APPEND arguments "${bundle}=${folder}")
    endif()
    list(APPEND targets ${bundle_targets})
    # Folders that the build fills may not exist yet; make them so that an empty one packs.
    file(MAKE_DIRECTORY ${folder})
  endforeach()

  # Packs on every build: the packer rewrites only the bundles whose contents changed, and
  # files that generators put into the folders are not known when CMake runs.
  add_custom_target(vornex_assets ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VORNEX_STREAMING_DIR}
    COMMAND bundle_packer --out ${VORNEX_STREAMING_DIR} --manifest StreamingAssets ${arguments}
    COMMENT "Packing bundles into ${VORNEX_STREAMING_DIR}"
    VERBATIM)
  add_dependencies(vornex_assets bundle_packer)
  if(targets OR resources)
    add_dependencies(vornex_assets ${targets} ${resources})
  endif()
  if(TARGET vornex)
    add_dependencies(vornex vornex_assets)
  endif()
endfunction()
