# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the tests run
# under qemu-user. zlib comes from Debian's zlib1g-dev:arm64, GoogleTest from its source
# (configure with -DKELVANE_GTEST_SOURCE=/usr/src/googletest).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
set(ZLIB_INCLUDE_DIR /usr/include)
set(ZLIB_LIBRARY /usr/lib/aarch64-linux-gnu/libz.a)
