#pragma once

#include <string>

namespace tagmix::test {

/// A loop device over a scratch image, for the one test that needs a block
/// device; attached with losetup where the system allows it.
struct LoopDevice {
  std::string device;  ///< "/dev/loopN"; empty when none could be attached.
  std::string whyNot;  ///< Why not, when `device` is empty.
};
LoopDevice AttachLoopDevice(const std::string& image);
void DetachLoopDevice(const LoopDevice& loop);

/// An ext4 file system of its own for a test, made in a scratch image of
/// 8 MiB and mounted at a directory through a loop device, where the system
/// lets the test do so (the superuser, mkfs.ext4, losetup); unmounted when
/// the object goes. What reaches the image is what the file system has
/// written to its disk.
class ScratchFileSystem {
 public:
  ScratchFileSystem(const std::string& image, const std::string& mountPoint);
  ~ScratchFileSystem();
  ScratchFileSystem(const ScratchFileSystem&) = delete;
  ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

  /// Why there is none; empty when it is mounted.
  const std::string& whyNot() const { return whyNot_; }

 private:
  LoopDevice loop_;
  std::string mountPoint_;
  std::string whyNot_;
};

}  // namespace tagmix::test
