#pragma once

#include <filesystem>
#include <string>

#include "support/scoped_temp_dir.h"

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

/// A board folder on a file system of its own: a ScratchFileSystem whose
/// image lies in a fresh temporary directory, mounted at the folder "board"
/// beside it; all of it gone with the object.
class ScratchBoard {
 public:
  /// Why there is none; empty when it is mounted.
  const std::string& whyNot() const { return fileSystem_.whyNot(); }
  /// Where the file system is mounted.
  const std::filesystem::path& folder() const { return folder_; }
  /// The image's bytes: what the file system has written to its disk.
  std::string Disk() const { return ReadWholeFile(image_); }

 private:
  ScopedTempDir images_;
  std::filesystem::path image_ = images_.path() / "disk.img";
  std::filesystem::path folder_ = images_.path() / "board";
  ScratchFileSystem fileSystem_{image_.string(), Made(folder_)};

  // The folder, made before the file system is mounted on it.
  static std::string Made(const std::filesystem::path& folder) {
    std::filesystem::create_directory(folder);
    return folder.string();
  }
};

}  // namespace tagmix::test
