# The libraries of the WebAssembly build, as the same imported targets that the native build's
# find modules make (cmake/Dependencies.cmake), from the prefix that the toolchain names
# (cmake/toolchains/wasm32-emscripten.cmake). Everything is linked statically.
set(prefix ${VORNEX_WEB_PREFIX})
# A change to the recipes configures again, which asks the script for the prefix they key.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/build-libraries.sh)

# vornex_web_library(TARGET [LIBRARY file] [INCLUDE dirs...] [LINKS targets...]
#                    [DEFINES definitions...] [OPTIONS link options...])
function(vornex_web_library target)
  cmake_parse_arguments(ARG "" "LIBRARY" "INCLUDE;LINKS;DEFINES;OPTIONS" ${ARGN})
  if(ARG_LIBRARY)
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${prefix}/lib/${ARG_LIBRARY})
  else()
    add_library(${target} INTERFACE IMPORTED GLOBAL)
  endif()
  set(includes ${prefix}/include)
  foreach(dir IN LISTS ARG_INCLUDE)
    list(APPEND includes ${prefix}/include/${dir})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}")
  if(ARG_LINKS)
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES ${ARG_LINKS})
  endif()
  if(ARG_DEFINES)
    set_property(TARGET ${target} PROPERTY INTERFACE_COMPILE_DEFINITIONS ${ARG_DEFINES})
  endif()
  if(ARG_OPTIONS)
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_OPTIONS ${ARG_OPTIONS})
  endif()
endfunction()

# A browser has one thread for the game; nothing links a thread library.
vornex_web_library(Threads::Threads)
vornex_web_library(ZLIB::ZLIB LIBRARY libz.a)
# SDL 2.26's audio back end calls these from JavaScript; the link keeps them only when named.
# The names begin with "$", which no make file and shell pass on unharmed: they go in a file.
set(sdl_javascript_functions ${PROJECT_BINARY_DIR}/sdl-javascript-functions.json)
file(WRITE ${sdl_javascript_functions} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
vornex_web_library(SDL2::SDL2 LIBRARY libSDL2.a INCLUDE SDL2
  OPTIONS "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${sdl_javascript_functions}")
vornex_web_library(PkgConfig::SDL2_IMAGE LIBRARY libSDL2_image.a INCLUDE SDL2 LINKS SDL2::SDL2)
vornex_web_library(Freetype LIBRARY libfreetype.a INCLUDE freetype2 LINKS ZLIB::ZLIB)
vornex_web_library(PkgConfig::SDL2_TTF LIBRARY libSDL2_ttf.a INCLUDE SDL2 LINKS SDL2::SDL2 Freetype)
vornex_web_library(PkgConfig::SDL2_MIXER LIBRARY libSDL2_mixer.a INCLUDE SDL2 LINKS SDL2::SDL2)
# The music's decoder, on the codec and the container under it.
vornex_web_library(Ogg LIBRARY libogg.a)
vornex_web_library(Vorbis LIBRARY libvorbis.a LINKS Ogg)
vornex_web_library(PkgConfig::VORBISFILE LIBRARY libvorbisfile.a LINKS Vorbis)
# The shipped fonts stand in for fontconfig in a browser (the font locator's browser side).
vornex_web_library(PkgConfig::FONTCONFIG)
vornex_web_library(PkgConfig::LIBZIP LIBRARY libzip.a LINKS ZLIB::ZLIB)
vornex_web_library(SQLite::SQLite3 LIBRARY libsqlite3.a)
vornex_web_library(OpenSSL::Crypto LIBRARY libcrypto.a)
vornex_web_library(OpenSSL::SSL LIBRARY libssl.a LINKS OpenSSL::Crypto)
# Only the headers: the browser's HTTP back end speaks through the fetch API.
vornex_web_library(CURL::libcurl)
vornex_web_library(spdlog::spdlog DEFINES SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
vornex_web_library(nlohmann_json::nlohmann_json)
vornex_web_library(CLI11::CLI11)

# Protocol Buffers: the lite runtime of the prefix, the code written by this machine's protoc
# (the same version, from the same source package).
set(Protobuf_INCLUDE_DIR ${prefix}/include)
set(Protobuf_LIBRARY ${prefix}/lib/libprotobuf-lite.a)
set(Protobuf_LITE_LIBRARY ${prefix}/lib/libprotobuf-lite.a)
set(Protobuf_PROTOC_EXECUTABLE /usr/bin/protoc)
find_package(Protobuf MODULE REQUIRED)

# GoogleTest from the source Debian's googletest package installs (which names its targets
# GTest::gtest and the like), for the test programs that run under Node.
if(VORNEX_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
