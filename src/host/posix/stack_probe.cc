#include "host/posix/stack_probe.h"

#include <setjmp.h>
#include <signal.h>

#include <cstddef>

namespace tagmix::posix {

namespace {

// The stack a run needs below the frame the probe starts from, with room to
// spare. The deepest paths of a debug build (a run that ends normally, one
// stopped by a missing file or by a lack of memory, with the trap's report
// and the failure line) reach about 27 KiB below it, the lazy binding of the
// system's calls included; the console's pending bytes live outside the
// stack. The address sanitizer's frames are about twice as large.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif
constexpr std::size_t kStackNeeded = std::size_t{kSanitized ? 96 : 48} * 1024;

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
// of its own. It is probed from where it stands, so that what lies above the
// program's first frame (its arguments and environment, which count towards
// the stack's limit) is counted as the system counts it.
bool MapStack() {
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
  bool mapped = TouchedUnlessRefused(kStackNeeded);
  ::sigaction(SIGSEGV, &oldAction, nullptr);
  ::sigaltstack(&oldStack, nullptr);
  return mapped;
}

}  // namespace tagmix::posix
