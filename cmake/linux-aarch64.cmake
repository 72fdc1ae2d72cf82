# Cross build for Linux on AArch64 with Debian's cross compiler; tests run under qemu-user.
#
# The target's C library, C++ runtime and gconv modules come from Debian multiarch (libc6:arm64,
# libstdc++6:arm64), installed at their own paths (/lib/ld-linux-aarch64.so.1,
# /usr/lib/aarch64-linux-gnu). qemu-aarch64 looks up a guest's files under its prefix first and
# then at the same path on the host, so without a prefix the guest's loader finds those libraries,
# its glibc the gconv modules under /usr/lib/aarch64-linux-gnu/gconv and the host's compiled
# locales in /usr/lib/locale (same byte order and layout on both architectures).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VESK_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VESK_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${VESK_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${VESK_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VESK_QEMU NAMES qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VESK_QEMU})
