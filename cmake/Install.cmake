# `cmake --install` lays the game out as a Linux desktop expects:
#   <prefix>/bin/vornex                                   the program
#   <prefix>/share/vornex/Resources, .../StreamingAssets  what it reads at run time
#   <prefix>/share/applications/vornex.desktop            the menu entry
#   <prefix>/share/icons/hicolor/128x128/apps/vornex.png  its icon, the 2048 tile of the
#                                                         default skin as the build draws it
#   <prefix>/share/metainfo/<id>.metainfo.xml             what software centres show (AppStream)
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
install(FILES ${PROJECT_BINARY_DIR}/assets/skins/def/2048.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
        RENAME vornex.png)

# The AppStream metadata shows the README's pictures, which software centres fetch from where
# the project publishes them.
set(VORNEX_APPSTREAM_ID org.vornex.vornex)
set(VORNEX_PICTURES_URL "https://vornex.example/pictures"
    CACHE STRING "Web address of the folder that holds docs/pictures (the AppStream screenshots)")
configure_file(${PROJECT_SOURCE_DIR}/cmake/vornex.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${VORNEX_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${VORNEX_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/package/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vornex)
