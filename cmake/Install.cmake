# `cmake --install` lays the game out as a Linux desktop expects:
#   <prefix>/bin/vornex                                   the program
#   <prefix>/share/vornex/Resources, .../StreamingAssets  what it reads at run time
#   <prefix>/share/applications/vornex.desktop            the menu entry
#   <prefix>/share/icons/hicolor/128x128/apps/vornex.png  its icon, the 2048 tile of the
#                                                         default skin as the build draws it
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
install(FILES ${PROJECT_BINARY_DIR}/assets/skins/def/2048.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
        RENAME vornex.png)
