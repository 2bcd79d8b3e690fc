#include "host/posix/stack_probe.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>

namespace tagmix::posix {

namespace {

// The stack the deepest path of a run needs, with room to spare. The run
// keeps its console on the stack, whose pending bytes alone take 128 KiB
// (Console::kPendingBytes); the deepest path, the trap reporting a failed
// allocation, adds the frames of the unwinding and of the report. The
// address-space limit tests run the program at the limits where a stack
// that still had to grow would end it by SIGSEGV.
constexpr std::size_t kStackNeeded = std::size_t{256} * 1024;
// What the stack holds above the first frame of the program (the arguments,
// the environment) counts towards the stack's limit too.
constexpr std::size_t kStackAboveProgram = std::size_t{64} * 1024;

sigjmp_buf stackProbeEscape;
// The probe's signal handler runs here. A static array is mapped with the
// program, so it needs no address space that a limit could refuse.
alignas(16) char stackProbeSignalStack[64 * 1024];

extern "C" void EscapeStackProbe(int) { siglongjmp(stackProbeEscape, 1); }

constexpr std::size_t kPage = 4096;

// Touches `pages` pages of stack below the caller's frame, from the top
// down, one frame a page, so that no frame reaches deeper than asked. The
// system never takes back stack it has mapped, so later calls that reach as
// deep need no more address space.
[[gnu::noinline]] void TouchStack(std::size_t pages) {
  char page[kPage];
  volatile char* touch = page;
  touch[kPage - 1] = 0;
  if (pages > 1) TouchStack(pages - 1);
  touch[0] = 0;  // After the call, which is then no tail call.
}

// Whether the stack could be touched; the escape jumps back here when the
// system refuses to grow it. Nothing but the argument lives across the jump.
[[gnu::noinline]] bool TouchedUnlessRefused(std::size_t bytes) {
  if (sigsetjmp(stackProbeEscape, 1) != 0) return false;
  TouchStack(bytes / kPage);
  return true;
}

}  // namespace

// The stack's own growth fails with SIGSEGV, which is caught here on a stack
// of its own.
bool MapStack() {
  std::size_t bytes = kStackNeeded;
  rlimit stackLimit;
  if (::getrlimit(RLIMIT_STACK, &stackLimit) == 0 && stackLimit.rlim_cur != RLIM_INFINITY) {
    // Never more than the stack's own limit allows; a smaller stack is all
    // such a run can have anyway.
    std::size_t most = static_cast<std::size_t>(stackLimit.rlim_cur);
    bytes = std::min(bytes, most > kStackAboveProgram ? most - kStackAboveProgram : 0);
  }
  stack_t probeStack{};
  probeStack.ss_sp = stackProbeSignalStack;
  probeStack.ss_size = sizeof stackProbeSignalStack;
  stack_t oldStack{};
  struct sigaction escape {};
  escape.sa_handler = EscapeStackProbe;
  escape.sa_flags = SA_ONSTACK;
  sigemptyset(&escape.sa_mask);
  struct sigaction oldAction {};
  // Without a stack for its handler the probe could not catch a refusal:
  // the run goes on unprobed, its stack growing as it needs.
  if (::sigaltstack(&probeStack, &oldStack) != 0) return true;
  ::sigaction(SIGSEGV, &escape, &oldAction);
  bool mapped = TouchedUnlessRefused(bytes);
  ::sigaction(SIGSEGV, &oldAction, nullptr);
  ::sigaltstack(&oldStack, nullptr);
  return mapped;
}

}  // namespace tagmix::posix
