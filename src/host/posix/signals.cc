#include "host/posix/signals.h"

#include <signal.h>

#include <array>

#include "host/posix/terminal.h"

namespace tagmix::posix {

namespace {

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Only async-signal-safe calls. SA_RESETHAND has made the signal's action
// the default again and SA_NODEFER leaves it unblocked, so raising it again
// ends the process as the signal would have, with status 128 + N.
extern "C" void RestoreTerminalsAndEnd(int signal) {
  RestoreEveryTerminalFromSignal();
  ::raise(signal);
}

}  // namespace

void CatchEndingSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int signal : kEndingSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction restore {};
    restore.sa_handler = RestoreTerminalsAndEnd;
    restore.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&restore.sa_mask);
    ::sigaction(signal, &restore, nullptr);
  }
}

void IgnoreSignalsOfRefusedWrites() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tagmix::posix
