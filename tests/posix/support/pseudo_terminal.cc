#include "posix/support/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

#include "posix/support/pipes.h"

namespace tagmix::test {

PseudoTerminal::PseudoTerminal() {
  controller_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  name_ = ptsname(controller_);
  // Held open, so that the controller never reads the end of a hung-up line.
  terminal_ = open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal_ < 0) throw std::runtime_error("cannot open " + name_);
  fcntl(controller_, F_SETFL, fcntl(controller_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  CloseEnd(terminal_);
  CloseEnd(controller_);
}

// The controller does not wait: its reads end when nothing more is waiting.
std::string PseudoTerminal::Written() { return ReadToEnd(controller_); }

bool PseudoTerminal::EditsAndEchoes() const {
  termios modes;
  if (tcgetattr(terminal_, &modes) != 0) throw std::runtime_error("tcgetattr failed");
  return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
}

bool PseudoTerminal::WaitForRawMode(unsigned seconds) const {
  for (unsigned tries = 0; tries < seconds * 100; ++tries) {
    if (!EditsAndEchoes()) return true;
    usleep(10000);
  }
  return false;
}

}  // namespace tagmix::test
