# What the Linux cross builds have in common (cmake/aarch64-linux-gnu.cmake,
# cmake/armv6-linux-gnueabi.cmake): Debian's cross compiler named by
# TAGMIX_CROSS_PREFIX, its own root for libraries and headers, and a static
# link. Static, so that the program needs no library of the board it runs
# on, and so that qemu-user can run it without -L: with a sysroot, qemu shows
# the sysroot's files in place of the machine's under /, and a test that
# lists the root would see them. The tests run under qemu-user
# (cmake/qemu.cmake).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${TAGMIX_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TAGMIX_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TAGMIX_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The static link, and the processor's flags (TAGMIX_MACHINE_FLAGS, where a
# toolchain file sets them), reach every target through CMakeLists.txt rather
# than through CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS, which a preset may
# set in their place.
set(TAGMIX_LINK_STATIC ON)
