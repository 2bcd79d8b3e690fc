#pragma once

#include <fcntl.h>

#include <cerrno>

namespace tagmix::posix {

/// Makes the system call again for as long as a signal interrupts it; the
/// result of the first call that is not interrupted. Every call passed here
/// reports failure with a negative result and errno.
template <typename SystemCall>
auto RetryingInterrupted(SystemCall call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

/// open(2), retried when interrupted, never inherited by a child and never
/// taking a terminal as the process's controlling one.
inline int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  return RetryingInterrupted([&] { return ::open(path, flags | O_CLOEXEC | O_NOCTTY, mode); });
}

}  // namespace tagmix::posix
