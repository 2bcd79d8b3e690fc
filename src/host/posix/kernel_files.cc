#include "host/posix/kernel_files.h"

#include <sys/vfs.h>

namespace tagmix::posix {

namespace {

// The magic numbers of statfs(2) (linux/magic.h).
constexpr long kProcFileSystem = 0x9fa0;
constexpr long kSysFileSystem = 0x62656572;

}  // namespace

// Judged by the handle's file system, not by its path, which links and
// mounts elsewhere would hide.
bool IsKernelFile(int fd) {
  struct statfs fileSystem;
  if (::fstatfs(fd, &fileSystem) != 0) return false;
  long type = static_cast<long>(fileSystem.f_type);
  return type == kProcFileSystem || type == kSysFileSystem;
}

}  // namespace tagmix::posix
