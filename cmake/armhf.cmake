# Cross build for 32-bit ARM, hard float (Debian's g++-arm-linux-gnueabihf, libraries as
# :armhf). long and size_t are 32 bits wide here, and plain char is unsigned.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(HABITS_CROSS_TRIPLE arm-linux-gnueabihf)
set(HABITS_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
