#include "support/emulator.h"

#include <sstream>

namespace tagmix::test {

namespace {

// The build names the emulator and its options, separated by blanks; empty
// for a native build.
constexpr const char* kEmulator = TAGMIX_EMULATOR;

}  // namespace

bool UnderEmulation() { return kEmulator[0] != '\0'; }

std::vector<std::string> ProgramCommand(const std::string& program) {
  std::vector<std::string> command;
  std::istringstream words(kEmulator);
  for (std::string word; words >> word;) command.push_back(word);
  command.push_back(program);
  return command;
}

}  // namespace tagmix::test
