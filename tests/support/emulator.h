#pragma once

#include <string>
#include <vector>

namespace tagmix::test {

/// Whether the tests, and the programs they start, run under an emulator:
/// qemu-user, for a Linux cross build. Such a run cannot show what the
/// emulator does not pass on to its guest as the kernel would (a stack
/// limit, a limit on the address space).
bool UnderEmulation();

/// The words that start the built program `program`: the emulator and its
/// options first where there is one, then the program.
std::vector<std::string> ProgramCommand(const std::string& program);

}  // namespace tagmix::test
