# Cross-builds for 64-bit ARM Linux with Debian's cross compiler and the arm64 libraries of
# its multiarch layout (/usr/lib/aarch64-linux-gnu), as scripts/bootstrap --cross arm64
# installs them. Programs of the build, the asset tools at build time and every test, run
# under qemu-user with the ARM library root "/" (the arm64 loader and libraries sit beside the
# machine's own there); no binfmt registration is needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/)

# Libraries and headers of the target only; programs (protoc) of the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config reads the arm64 .pc files, and the architecture-independent ones.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
