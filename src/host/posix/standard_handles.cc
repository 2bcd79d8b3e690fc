#include "host/posix/standard_handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/interrupted_calls.h"

namespace tagmix::posix {

// Open hands out the lowest free number, which is the closed handle itself,
// since those below it are open by then.
bool OpenClosedStandardHandles() {
  for (int handle = STDIN_FILENO; handle <= STDERR_FILENO; ++handle) {
    if (::fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = RetryingInterrupted([] { return ::open("/dev/null", O_RDWR | O_NOCTTY); });
    if (opened != handle) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

}  // namespace tagmix::posix
