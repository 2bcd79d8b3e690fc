/*
 * Builds a mounted ext4 file system in steps: a blank image, mkfs.ext4, a loop device, then the
 * mount. A step the system does not allow leaves its reason in whyNot_ and ends the constructor,
 * while an image that cannot be made throws. An empty whyNot_ therefore means mounted, and the
 * destructor relies on that.
 */
#include "posix/support/scratch_file_system.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "posix/support/superuser.h"
#include "support/child_process.h"

namespace tagmix::test {

LoopDevice AttachLoopDevice(const std::string& image) {
  if (!IsSuperuser()) return {"", "only the superuser attaches loop devices"};
  for (const char* losetup : {"/usr/sbin/losetup", "/sbin/losetup"}) {
    if (access(losetup, X_OK) != 0) continue;
    ChildOptions options;
    options.workingDirectory = "/";
    options.arguments = {"--find", "--show", image};
    ChildResult attached = RunChild(losetup, options);
    // The output "/dev/loop0\n" gives "/dev/loop0"; without a newline the whole output is taken.
    std::string device = attached.standardOutput.substr(0, attached.standardOutput.find('\n'));
    if (attached.exited && attached.exitStatus == 0 && device.rfind("/dev/loop", 0) == 0) {
      return {device, ""};
    }
    // The first losetup that can be run decides; its refusal is not tried again with the other
    // path.
    return {"", "losetup refused: " + attached.standardError};
  }
  return {"", "no losetup"};
}

void DetachLoopDevice(const LoopDevice& loop) {
  if (loop.device.empty()) return;
  for (const char* losetup : {"/usr/sbin/losetup", "/sbin/losetup"}) {
    if (access(losetup, X_OK) != 0) continue;
    ChildOptions options;
    options.workingDirectory = "/";
    options.arguments = {"-d", loop.device};
    RunChild(losetup, options);
    return;
  }
}

ScratchFileSystem::ScratchFileSystem(const std::string& image, const std::string& mountPoint)
    : mountPoint_(mountPoint) {
  int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // 8 << 20 is 8388608 bytes, which read as zeros until mkfs.ext4 writes to them.
  if (fd < 0 || ftruncate(fd, 8 << 20) != 0) throw std::runtime_error("cannot make " + image);
  close(fd);
  const char* mkfs = nullptr;
  for (const char* candidate : {"/usr/sbin/mkfs.ext4", "/sbin/mkfs.ext4"}) {
    if (access(candidate, X_OK) == 0) mkfs = candidate;
  }
  if (mkfs == nullptr) {
    whyNot_ = "no mkfs.ext4";
    return;
  }
  ChildOptions options;
  options.workingDirectory = "/";
  options.arguments = {"-q", "-F", image};
  ChildResult made = RunChild(mkfs, options);
  if (!made.exited || made.exitStatus != 0) {
    whyNot_ = "mkfs.ext4 failed: " + made.standardError;
    return;
  }
  loop_ = AttachLoopDevice(image);
  if (loop_.device.empty()) {
    whyNot_ = loop_.whyNot;
    return;
  }
  if (mount(loop_.device.c_str(), mountPoint.c_str(), "ext4", 0, nullptr) != 0) {
    // The error text is taken before detaching, which runs another program and may change errno.
    whyNot_ = std::string("mount failed: ") + strerror(errno);
    // Detached here because the destructor returns early once whyNot_ is set.
    DetachLoopDevice(loop_);
    loop_ = {};
  }
}

ScratchFileSystem::~ScratchFileSystem() {
  if (!whyNot_.empty()) return;
  // Unmounted first, as a mounted file system keeps its loop device in use.
  umount(mountPoint_.c_str());
  // Detaching starts losetup; one that cannot be started leaves the device
  // attached, which fails no test.
  try {
    DetachLoopDevice(loop_);
  } catch (const std::exception&) {
  }
}

}  // namespace tagmix::test
