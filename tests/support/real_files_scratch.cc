/*
 * Arranges real files for the contract suite and hands out the DOS paths by which the host finds
 * them. Tails reach the disk through HostPath and the host through Path, both starting from the
 * same directory_, so the two views name the same file.
 */
#include "support/real_files_scratch.h"

#include <system_error>
#include <utility>

#include "base/path_components.h"

namespace tagmix::test {

namespace fs = std::filesystem;

RealFilesScratch::RealFilesScratch(std::unique_ptr<Host> host,
                                   std::function<std::string(const fs::path&)> dosPath,
                                   char missingDrive)
    : host_(std::move(host)), dosPath_(std::move(dosPath)), missingDrive_(missingDrive) {}

RealFilesScratch::~RealFilesScratch() {
  // The host goes first: on Windows a file it still held could not be removed.
  host_.reset();
  for (const fs::path& file : readOnly_) {
    // Errors are dropped because a destructor must not throw, and a test may have removed the file
    // already.
    std::error_code ignored;
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ignored);
  }
}

fs::path RealFilesScratch::HostPath(std::string_view tail) const {
  fs::path path = directory_;
  // Joined component by component, since a backslash is no separator to std::filesystem on POSIX.
  for (std::string_view component : SplitPath(tail)) path /= std::string(component);
  return path;
}

std::string RealFilesScratch::Path(std::string_view tail) const {
  return dosPath_(directory_) + std::string(tail);
}

void RealFilesScratch::PutFile(std::string_view tail, std::string_view bytes) {
  WriteWholeFile(HostPath(tail), bytes);
}

void RealFilesScratch::PutDirectory(std::string_view tail) {
  fs::create_directories(HostPath(tail));
}

void RealFilesScratch::PutLink(std::string_view alias, std::string_view target) {
  // The standard call takes the existing file first, the reverse of this method's order.
  fs::create_hard_link(HostPath(target), HostPath(alias));
}

void RealFilesScratch::MakeReadOnly(std::string_view tail) {
  fs::path file = HostPath(tail);
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Remembered for the destructor, which restores the owner's write permission.
  readOnly_.push_back(std::move(file));
}

std::optional<std::string> RealFilesScratch::Contents(std::string_view tail) const {
  fs::path file = HostPath(tail);
  // A directory gives none as well, not just a missing name.
  if (!fs::is_regular_file(file)) return std::nullopt;
  return ReadWholeFile(file);
}

}  // namespace tagmix::test
