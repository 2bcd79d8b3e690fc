/*
 * Writes a whole buffer in capped pieces, advancing by what each call took.
 */
#include "host/windows/transfers.h"

#include <algorithm>

#include "host/windows/refusals.h"

namespace tagmix::windows {

TransferResult WriteAll(HANDLE handle, const char* data, std::size_t size) {
  std::size_t taken = 0;
  while (taken < size) {
    DWORD written = 0;
    // The cap comes before the cast, so no size is cut to 32 bits: 2.5 GiB is offered as 1, 1 and
    // 0.5.
    DWORD piece = static_cast<DWORD>(std::min(size - taken, kLargestTransfer));
    if (!::WriteFile(handle, data + taken, piece, &written, nullptr)) {
      return TransferResult{taken, LastFault()};
    }
    if (written == 0) return TransferResult{taken, Fault::kDiskFull};
    taken += written;
  }
  return TransferResult{taken, Fault::kNone};
}

}  // namespace tagmix::windows
