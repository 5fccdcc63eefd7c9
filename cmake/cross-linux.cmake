# Shared part of the Debian cross toolchains: the caller sets HABITS_CROSS_TRIPLE (the
# multiarch name, e.g. aarch64-linux-gnu), CMAKE_SYSTEM_PROCESSOR and HABITS_CROSS_QEMU.
# The target's libraries come from Debian multiarch (libpng-dev:arm64 ...), which lives in
# the same tree as the host's: searches are kept to the target's folders so that neither
# find_package nor pkg-config can pick up a host library or header.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${HABITS_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${HABITS_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${HABITS_CROSS_TRIPLE})

# ctest and gtest's test discovery run the target's programs under user-mode emulation;
# the target's dynamic loader and libraries are the multiarch ones (libc6:arm64 ...).
find_program(HABITS_QEMU_PROGRAM ${HABITS_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${HABITS_QEMU_PROGRAM})

# Libraries, headers and package files: the target's multiarch folders (and the
# architecture-independent /usr/include, /usr/share) only. Programs are the host's.
set(_host_triple ${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu)
list(APPEND CMAKE_IGNORE_PATH /usr/lib/${_host_triple} /usr/include/${_host_triple}
     /lib/${_host_triple} /usr/lib64 /lib64 /usr/local/lib /usr/local/include)
list(APPEND CMAKE_IGNORE_PREFIX_PATH /usr/lib/${_host_triple}/cmake /usr/local)

set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${HABITS_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
