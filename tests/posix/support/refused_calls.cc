/*
 * Answers from a build-time macro alone, the one that also gives the child its LD_PRELOAD entry.
 */
#include "posix/support/refused_calls.h"

namespace tagmix::test {

std::string WhyCallsCannotBeRefused() {
#ifdef TAGMIX_REFUSED_CALLS_LIBRARY
  return "";
#else
  return "calls are refused through a preloaded library, which only the native build without "
         "the sanitizers has";
#endif
}

}  // namespace tagmix::test
