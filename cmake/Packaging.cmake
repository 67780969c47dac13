# The Debian package (scripts/package): `cpack` in a build configured with VORNEX_PACKAGE=ON
# makes vornex_<version>_<arch>.deb in VORNEX_PACKAGE_DIR from what `cmake --install` lays
# out under /usr, the program stripped, with the dependencies that dpkg-shlibdeps finds
# from the program's own libraries.
set(VORNEX_PACKAGE_DIR ${PROJECT_BINARY_DIR} CACHE PATH "Where cpack writes the .deb")
set(VORNEX_PACKAGE_MAINTAINER "The Vornex developers <developers@vornex.example>"
    CACHE STRING "The package's Maintainer field")

# Debian wants a changelog beside the copyright, compressed without a time stamp (a package
# without a Debian revision is "native" and names it changelog.gz).
set(changelog ${PROJECT_BINARY_DIR}/package/changelog)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${changelog}
     "vornex (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}.\n\n"
     " -- ${VORNEX_PACKAGE_MAINTAINER}  ${changelog_date}\n")
add_custom_command(
  OUTPUT ${changelog}.gz
  COMMAND gzip -9nf -k ${changelog}
  DEPENDS ${changelog}
  VERBATIM)
# And a manual page for every program, compressed the same way.
set(manual ${PROJECT_BINARY_DIR}/package/vornex.6)
configure_file(${PROJECT_SOURCE_DIR}/cmake/package/vornex.6 ${manual} COPYONLY)
add_custom_command(
  OUTPUT ${manual}.gz
  COMMAND gzip -9nf -k ${manual}
  DEPENDS ${manual}
  VERBATIM)
add_custom_target(vornex_package_docs ALL DEPENDS ${changelog}.gz ${manual}.gz)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vornex)
install(FILES ${manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${VORNEX_PACKAGE_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-tile puzzle: merge equal numbers, reach 4096")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Swipe across the board, or drag with the mouse, and every tile slides toward\n"
    "that edge, and two equal tiles that meet merge into one of double value. A\n"
    "2048 tile shows the win banner, a 4096 tile finishes the game. Three tasks per\n"
    "game pay score bonuses, a companion comments on the play, and four tile skins\n"
    "are on the settings page. Plays with a mouse, a touch screen, a keyboard or a\n"
    "TV remote.")
list(JOIN CPACK_DEBIAN_PACKAGE_DESCRIPTION "" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORNEX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program needs without linking it: the fonts its text is drawn with (fontconfig
# finds them at run time) and libcurl, loaded when the first download or account request
# needs it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-droid-fallback | fonts-noto-cjk, fonts-dejavu-core, libcurl4")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
include(CPack)

# The package's own test: unpack it into a temporary folder and run the unpacked program
# headless on its unpacked assets. Registered only here, in the package build, so that the
# default test suite does not build a package.
add_test(NAME package_unpacks_and_runs
  COMMAND ${CMAKE_COMMAND} -DPACKAGE_DIR=${VORNEX_PACKAGE_DIR} -DVERSION=${PROJECT_VERSION}
          -DBINDIR=${CMAKE_INSTALL_BINDIR}
          -DWORK_DIR=${PROJECT_BINARY_DIR}/package-test
          -P ${PROJECT_SOURCE_DIR}/cmake/package/RunUnpacked.cmake)
set_tests_properties(package_unpacks_and_runs PROPERTIES
  TIMEOUT 120
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
