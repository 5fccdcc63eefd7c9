# Cross build for 64-bit ARM (Debian's g++-aarch64-linux-gnu, libraries as :arm64).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(HABITS_CROSS_TRIPLE aarch64-linux-gnu)
set(HABITS_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
