# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the tests run
# under qemu-user. zlib comes from Debian's zlib1g-dev:arm64, GoogleTest from its source
# (configure with -DKELVANE_GTEST_SOURCE=/usr/src/googletest).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
# Linked statically: under Debian 12's qemu-user (7.2) a dynamically linked program hangs
# when it starts a thread, as --prune does to list the directory while the run converts.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(ZLIB_INCLUDE_DIR /usr/include)
set(ZLIB_LIBRARY /usr/lib/aarch64-linux-gnu/libz.a)
