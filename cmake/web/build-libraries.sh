#!/usr/bin/env bash
# Builds the libraries the game links, for WebAssembly with Debian's emscripten, from Debian's
# own source packages, into a prefix in the cache folder:
#   cmake/web/build-libraries.sh          prints the prefix, building it first when missing
# The prefix is named after the source packages' versions, the compiler's and the recipes'
# revision, so a second run finds it and builds nothing, and a new version of any of them
# builds a new one. A run that fails keeps the libraries it finished, and the next run goes on
# from there.
# Emscripten's own ports download their sources from the internet, which this machine cannot
# reach; the sources come through a private APT configuration instead, which adds source lines
# for the mirrors the system's own sources name and leaves the system's configuration alone.
set -euo pipefail

cache=${XDG_CACHE_HOME:-$HOME/.cache}/vornex
apt_dir=$cache/apt
jobs=$(nproc)

# Raise by one whenever a recipe below changes what it builds: the prefix is then built anew.
recipes_revision=2

# The source packages, in build order (a library comes after those it needs).
sources=(zlib libzip sqlite3 openssl protobuf freetype libogg libvorbis libsdl2 libsdl2-image libsdl2-ttf
  libsdl2-mixer)

log() {
  echo "web libraries: $*" >&2
}

# ---------------------------------------------------------------------------------------------
# The private APT configuration
# ---------------------------------------------------------------------------------------------

# Prints a deb-src line for every binary source line of the system's configuration, in both of
# APT's formats (one-line lists and deb822 stanzas).
source_lines() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk '
      function flush(  n, suites, i) {
        if (types ~ /(^| )deb( |$)/ && uris != "") {
          n = split(suites_text, suites, " ")
          for (i = 1; i <= n; i++)
            printf "deb-src%s %s %s %s\n", (keyring == "" ? "" : " [signed-by=" keyring "]"), uris, suites[i], components
        }
        types = uris = suites_text = components = keyring = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      { key = $1; sub(/:$/, "", key); $1 = ""; sub(/^ /, "") }
      key == "Types" { types = $0 }
      key == "URIs" { uris = $0 }
      key == "Suites" { suites_text = $0 }
      key == "Components" { components = $0 }
      key == "Signed-By" { keyring = $0 }
      END { flush() }
    ' "$file"
  done
}

apt_options=()
prepare_apt() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
  # Only Debian's own mirrors: other vendors' repositories carry no source packages of these.
  source_lines | grep -E 'debian(-security)?[/ ]' >"$apt_dir/sources.list.new"
  if [ ! -s "$apt_dir/sources.list.new" ]; then
    log "the system's APT sources name no Debian mirror to take source packages from"
    exit 1
  fi
  apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir" -o "Dir::Cache::pkgcache="
    -o "Dir::Cache::srcpkgcache=")
  # As root, APT would hand the downloads to its own user, who cannot write to this folder.
  if [ "$(id -u)" -eq 0 ]; then
    apt_options+=(-o "APT::Sandbox::User=root")
  fi
  if ! cmp -s "$apt_dir/sources.list.new" "$apt_dir/sources.list" ||
    ! ls "$apt_dir"/lists/*Sources* >/dev/null 2>&1; then
    mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
    log "reading the source package lists of $(wc -l <"$apt_dir/sources.list") mirror suites"
    apt-get "${apt_options[@]}" update -qq >&2
  else
    rm -f "$apt_dir/sources.list.new"
  fi
}

# Prints the version APT would fetch of source package NAME.
source_version() {
  apt-cache "${apt_options[@]}" showsrc --only-source "$1" 2>/dev/null |
    awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# ---------------------------------------------------------------------------------------------
# The prefix's name
# ---------------------------------------------------------------------------------------------

emscripten_version() {
  dpkg-query -W -f='${Version}' emscripten
}

prefix_key() {
  local name
  {
    for name in "${sources[@]}"; do
      echo "$name $(source_version "$name")"
    done
    echo "emscripten $(emscripten_version)"
    echo "recipes $recipes_revision"
  } | sha256sum | cut -c1-16
}

# ---------------------------------------------------------------------------------------------
# The recipes, one per source package, run in its unpacked source tree
# ---------------------------------------------------------------------------------------------

# Options every CMake-built library shares: static, optimised for size, into the prefix. The
# libraries a recipe needs from the prefix are named by path: emscripten's toolchain searches
# its own system root only. (Flags set through CMAKE_C_FLAGS here break CMake's type-size
# checks under emscripten's toolchain, so the size comes from the build type.)
cmake_library() {
  emcmake cmake -S . -B wasm-build -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build wasm-build -j"$jobs"
  cmake --install wasm-build
}

build_zlib() {
  emconfigure ./configure --static --prefix="$prefix"
  emmake make -j"$jobs" libz.a
  emmake make install
}

build_libzip() {
  # CMake's size checks cannot run a wasm program; the sizes are those of wasm32.
  cmake_library -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DBUILD_OSSFUZZ=OFF \
    -DSIZEOF_OFF_T=8 -DSIZEOF_SIZE_T=4 -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include"
}

build_sqlite3() {
  # The amalgamation, one file, is made by the source tree's own tools (tclsh among them), which
  # run on this machine; it is then compiled for wasm without threads (the game uses one) or
  # extensions.
  ./configure --disable-shared --disable-threadsafe --disable-load-extension --disable-readline \
    --disable-tcl
  make -j"$jobs" sqlite3.c
  emcc -Os -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$prefix/include/"
}

build_openssl() {
  # The digests and AES-GCM, and the TLS library that the account client's trust set-up
  # names (in a browser the page's own trust decides); no assembly, threads or sockets.
  emconfigure ./Configure linux-generic32 no-asm no-threads no-sock no-shared no-dso no-engine \
    no-tests no-afalgeng no-async no-ui-console --prefix="$prefix" --libdir=lib \
    CFLAGS="-Os"
  # Configure takes emconfigure's compiler for a cross prefix and would call "ememcc".
  sed -i 's|^CROSS_COMPILE=.*$|CROSS_COMPILE=|' Makefile
  emmake make -j"$jobs" build_generated
  emmake make -j"$jobs" libcrypto.a libssl.a
  cp libcrypto.a libssl.a "$prefix/lib/"
  cp -r include/openssl "$prefix/include/"
}

build_protobuf() {
  # The lite runtime; the machine's own protoc (the same version) writes the generated code.
  cmake_library -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF \
    -Dprotobuf_BUILD_LIBPROTOC=OFF -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_BUILD_SHARED_LIBS=OFF
}

build_freetype() {
  cmake_library -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include"
}

build_libogg() {
  # The sizes of its integer types are those of wasm32: CMake's checks would run a wasm program.
  local sizes=(INT16_SIZE=2 UINT16_SIZE=2 U_INT16_SIZE=2 SHORT_SIZE=2 INT32_SIZE=4 UINT32_SIZE=4
    U_INT32_SIZE=4 INT_SIZE=4 LONG_SIZE=4 INT64_SIZE=8 LONG_LONG_SIZE=8)
  local size options=()
  for size in "${sizes[@]}"; do
    options+=(-D"$size" -DHAVE_"${size%=*}"=TRUE)
  done
  cmake_library -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF "${options[@]}"
}

build_libvorbis() {
  # The music's decoder (vorbisfile) and the codec under it, on libogg from the prefix.
  cmake_library -DBUILD_TESTING=OFF -DOGG_INCLUDE_DIR="$prefix/include" \
    -DOGG_LIBRARY="$prefix/lib/libogg.a" -DOgg_DIR="$prefix/lib/cmake/Ogg"
}

build_libsdl2() {
  # Emscripten's video and audio back ends; no threads.
  cmake_library -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
}

build_libsdl2-image() {
  # PNG only, through SDL_image's bundled reader (no libpng), and its PNG writer.
  cmake_library -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"
}

build_libsdl2-ttf() {
  # Freetype from the prefix; no harfbuzz (the game lays out its texts itself).
  cmake_library -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype" \
    -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
}

build_libsdl2-mixer() {
  # WAV and Ogg Vorbis through SDL_mixer's bundled readers; nothing else.
  cmake_library -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2MIXER_CMD=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"
}

# The header-only libraries as Debian installs them (spdlog and fmt used header-only), and
# libcurl's headers, whose types the HTTP client's interface names (a browser's exchanges go
# through its fetch API): copied, since the machine's include folder holds its own C library.
copy_headers() {
  local folder
  for folder in /usr/include/spdlog /usr/include/fmt /usr/include/nlohmann /usr/include/CLI \
    /usr/include/"$(dpkg-architecture -qDEB_HOST_MULTIARCH)"/curl; do
    cp -r "$folder" "$prefix/include/"
  done
}

# ---------------------------------------------------------------------------------------------

build_all() {
  local work name
  work=$(mktemp -d "$cache/web-sources.XXXXXX")
  trap "rm -rf '$work'" EXIT
  local final=$prefix
  prefix=$prefix.partial
  mkdir -p "$prefix/lib" "$prefix/include" "$prefix/stamps"
  for name in "${sources[@]}"; do
    if [ -f "$prefix/stamps/$name" ]; then
      continue
    fi
    log "fetching and building $name $(source_version "$name") (log: $work/$name.log)"
    mkdir -p "$work/$name"
    # A subshell of its own, outside any condition, so that the first failing step stops it.
    set +e
    (
      set -e
      cd "$work/$name"
      apt-get "${apt_options[@]}" source -qq --only-source "$name"
      cd "$(find . -mindepth 1 -maxdepth 1 -type d | head -n 1)"
      "build_$name"
    ) >"$work/$name.log" 2>&1
    local status=$?
    set -e
    if [ $status -ne 0 ]; then
      log "building $name failed; the end of its log:"
      tail -n 30 "$work/$name.log" >&2
      exit 1
    fi
    touch "$prefix/stamps/$name"
    rm -rf "${work:?}/$name"
  done
  copy_headers
  # Only a finished prefix has the final name.
  mv "$prefix" "$final"
  prefix=$final
}

# The whole run is one function, read before it starts: editing this file while a build runs
# cannot change what the running one does next.
main() {
  prepare_apt
  prefix=$cache/web-prefix-$(prefix_key)
  if [ ! -d "$prefix" ]; then
    build_all
  fi
  echo "$prefix"
  exit 0
}
main "$@"
