#pragma once

namespace tagmix::posix {

/// Whether an open handle is a file of the kernel's own file systems (procfs,
/// sysfs): files that show as empty regular files whatever they give, and of
/// which some wait forever for what they give (/proc/kmsg). None is a file
/// of the board's.
bool IsKernelFile(int fd);

}  // namespace tagmix::posix
