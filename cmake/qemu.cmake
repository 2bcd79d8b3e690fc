# Runs the programs of a Linux cross build (the test binary, and through the
# child-process helper tagmix) under qemu-user, named with its options by
# the toolchain file in TAGMIX_QEMU. binfmt_misc need not be set up: CTest
# starts each test under the emulator itself.
list(POP_FRONT TAGMIX_QEMU tagmixQemuName)
find_program(TAGMIX_QEMU_PROGRAM ${tagmixQemuName} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAGMIX_QEMU_PROGRAM} ${TAGMIX_QEMU})
