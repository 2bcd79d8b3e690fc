# Cross-builds for 32-bit ARM Linux down to ARMv6 with VFP (a Raspberry Pi
# Zero or 1), which Debian's own armhf, built for ARMv7 with Thumb-2, leaves
# out: its static libc and libstdc++ die with SIGILL there. Debian's armel
# libraries are built for ARMv5 and run on ARMv6, so the build takes the
# armel compiler (arm-linux-gnueabi) and builds our code for ARMv6 with the
# VFP doing the floating point. The VFP passes its arguments in core
# registers (softfp), the calling convention of those libraries; the program
# is linked static, so the board's own libraries, armhf or not, never meet
# it. The tests run under qemu-arm as an ARM1176, the Pi Zero's processor.
set(CMAKE_SYSTEM_PROCESSOR armv6l)
set(TAGMIX_CROSS_PREFIX arm-linux-gnueabi)
set(TAGMIX_QEMU qemu-arm -cpu arm1176)
set(TAGMIX_DEBIAN_ARCHITECTURE armhf)
set(TAGMIX_MACHINE_FLAGS -march=armv6 -mfpu=vfp -mfloat-abi=softfp -marm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
