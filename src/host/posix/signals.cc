#include "host/posix/signals.h"

#include <signal.h>

#include <array>
#include <cerrno>

#include "host/posix/terminal.h"

namespace tagmix::posix {

namespace {

// Every signal whose default action ends the process and that comes from
// outside the run: keys (Ctrl-C, Ctrl-\), kill, a hung-up line, a user's
// signal, the timers and the CPU limit. SIGSEGV, SIGBUS and SIGABRT are left
// to the stack probe and the sanitizers, which own them.
constexpr std::array<int, 9> kEndingSignals = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                               SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF};

// Only async-signal-safe calls. SA_RESETHAND has made the signal's action
// the default again and SA_NODEFER leaves it unblocked, so raising it again
// ends the process as the signal would have, with status 128 + N.
extern "C" void RestoreTerminalsAndEnd(int signal) {
  RestoreEveryTerminalFromSignal();
  ::raise(signal);
}

void Catch(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// The terminal's own modes while the process is stopped (Ctrl-Z), the raw
// ones again once it goes on. With SA_NODEFER the stop raised here, under the
// default action, takes effect at once, and the process goes on from it when
// SIGCONT comes.
extern "C" void RestoreTerminalsAndStop(int signal) {
  int error = errno;
  RestoreEveryTerminalFromSignal();
  Catch(signal, SIG_DFL, 0);
  ::raise(signal);
  Catch(signal, RestoreTerminalsAndStop, SA_NODEFER | SA_RESTART);
  ReapplyEveryRawModeFromSignal();
  errno = error;
}

// A signal that the process was started ignoring (nohup, a background job of
// a shell without job control) stays ignored.
bool IsIgnored(int signal) {
  struct sigaction old {};
  return ::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN;
}

}  // namespace

void CatchEndingSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int signal : kEndingSignals) {
    if (!IsIgnored(signal)) Catch(signal, RestoreTerminalsAndEnd, SA_RESETHAND | SA_NODEFER);
  }
  if (!IsIgnored(SIGTSTP)) Catch(SIGTSTP, RestoreTerminalsAndStop, SA_NODEFER | SA_RESTART);
}

void IgnoreSignalsOfRefusedWrites() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tagmix::posix
