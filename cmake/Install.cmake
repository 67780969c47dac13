# `cmake --install` lays the game out as a Linux desktop expects:
#   <prefix>/bin/vornex                                   the program
#   <prefix>/share/vornex/Resources, .../StreamingAssets  what it reads at run time
#   <prefix>/share/applications/vornex.desktop            the menu entry
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/vornex.png  its icon at 48, 64, 128 and 256 px,
#   <prefix>/share/icons/hicolor/scalable/apps/vornex.svg and the picture they are drawn from
#   <prefix>/share/metainfo/<id>.metainfo.xml             what software centres show (AppStream)
#   <prefix>/share/man/man6/vornex.6                      the manual page
#   <prefix>/share/doc/vornex/copyright                   who holds the copyright
# The installed program is stripped (its debug information is thirty times the program);
# VORNEX_INSTALL_STRIP=OFF keeps it.
# The program looks for its assets next to itself first (the build tree), then in
# ../share/vornex (an installed copy).
include(GNUInstallDirs)

option(VORNEX_INSTALL_STRIP "Strip the program that cmake --install installs" ON)
if(VORNEX_INSTALL_STRIP)
  # cmake_install.cmake strips what it installs after this when the variable is set, as
  # `cmake --install --strip` does.
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()
install(TARGETS vornex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${VORNEX_RESOURCES_DIR} ${VORNEX_STREAMING_DIR}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vornex)

configure_file(${PROJECT_SOURCE_DIR}/cmake/vornex.desktop.in
               ${PROJECT_BINARY_DIR}/vornex.desktop @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vornex.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS VORNEX_ICON_SIZES)
  install(FILES ${VORNEX_ICONS_DIR}/${size}x${size}/apps/vornex.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${VORNEX_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The AppStream metadata names no screenshots: software centres fetch them from a web address,
# and the game has none of its own to publish them at.
set(VORNEX_APPSTREAM_ID org.vornex.vornex)
configure_file(${PROJECT_SOURCE_DIR}/cmake/vornex.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${VORNEX_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${VORNEX_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# One copyright file for both ways of installing: the package's own (dh_installdocs puts it
# in the same place).
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vornex)

# The manual page, its OPTIONS made from the built program's --help (through the emulator in
# a cross build), so that it lists every option the program has. A browser build has no
# command line to describe.
if(NOT EMSCRIPTEN)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " man_launcher)
  set(manual ${PROJECT_BINARY_DIR}/vornex.6)
  add_custom_command(
    OUTPUT ${manual}
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${man_launcher} $<TARGET_FILE:vornex>"
            -DTEMPLATE=${PROJECT_SOURCE_DIR}/cmake/package/vornex.6.in -DOUT=${manual}
            -DPROJECT_VERSION=${PROJECT_VERSION} -DVORNEX_RELEASE_DATE=${VORNEX_RELEASE_DATE}
            -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS vornex ${PROJECT_SOURCE_DIR}/cmake/package/vornex.6.in
            ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Writing the manual page from vornex --help"
    VERBATIM)
  add_custom_target(vornex_manual ALL DEPENDS ${manual})
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  # The install test installs it: a build of the test programs alone makes it too.
  if(TARGET vornex_tests)
    add_dependencies(vornex_tests vornex_manual)
  endif()
endif()
