# Unpacks the built package into WORK_DIR and runs its program headless for two seconds on
# the assets the package carries, as an installed copy finds them (../share/vornex beside
# the program's folder). Fails when the package is missing, the program carries debug information, does
# not print VERSION, or does not reach its title screen; and when it lacks its icons or manual.
#   cmake -DPACKAGE_DIR=DIR -DVERSION=X.Y.Z -DBINDIR=games -DWORK_DIR=DIR -P RunUnpacked.cmake
file(GLOB packages ${PACKAGE_DIR}/vornex_${VERSION}_*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one vornex_${VERSION}_<arch>.deb in ${PACKAGE_DIR}, found: ${packages}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND dpkg-deb -x ${packages} ${WORK_DIR}/root RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0)
  message(FATAL_ERROR "dpkg-deb could not unpack ${packages}")
endif()
set(program ${WORK_DIR}/root/usr/${BINDIR}/vornex)
foreach(path ${program} ${WORK_DIR}/root/usr/share/vornex/Resources
        ${WORK_DIR}/root/usr/share/vornex/StreamingAssets
        ${WORK_DIR}/root/usr/share/applications/vornex.desktop
        ${WORK_DIR}/root/usr/share/icons/hicolor/48x48/apps/vornex.png
        ${WORK_DIR}/root/usr/share/icons/hicolor/64x64/apps/vornex.png
        ${WORK_DIR}/root/usr/share/icons/hicolor/128x128/apps/vornex.png
        ${WORK_DIR}/root/usr/share/icons/hicolor/256x256/apps/vornex.png
        ${WORK_DIR}/root/usr/share/icons/hicolor/scalable/apps/vornex.svg
        ${WORK_DIR}/root/usr/share/man/man6/vornex.6.gz
        ${WORK_DIR}/root/usr/share/doc/vornex/copyright)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "the package lacks ${path}")
  endif()
endforeach()

execute_process(COMMAND readelf --section-headers ${program} OUTPUT_VARIABLE sections)
if(sections MATCHES "\\.debug_")
  message(FATAL_ERROR "the packaged program still carries debug information")
endif()

execute_process(COMMAND ${program} --version OUTPUT_VARIABLE version_line RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version_line STREQUAL "vornex ${VERSION}\n")
  message(FATAL_ERROR "--version printed \"${version_line}\" (exit ${status}), not vornex ${VERSION}")
endif()

execute_process(
  COMMAND ${program} --headless --seconds 2 --timings --data-dir ${WORK_DIR}/data
          --screenshot ${WORK_DIR}/last-frame.png
  RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the unpacked program exited with ${status}:\n${output}${errors}")
endif()
if(NOT errors MATCHES "title shown [0-9]+ ms")
  message(FATAL_ERROR "the unpacked program did not reach its title screen:\n${errors}")
endif()
if(NOT EXISTS ${WORK_DIR}/last-frame.png)
  message(FATAL_ERROR "the unpacked program wrote no screenshot")
endif()
message(STATUS "the unpacked program reached its title screen: ${WORK_DIR}/last-frame.png")
