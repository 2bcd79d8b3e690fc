# Cross-builds for 64-bit ARM Linux (arm64: a Raspberry Pi 3, 4 or 5 with a
# 64-bit system) with Debian's aarch64-linux-gnu compiler; the tests run
# under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TAGMIX_CROSS_PREFIX aarch64-linux-gnu)
set(TAGMIX_QEMU qemu-aarch64)
set(TAGMIX_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
