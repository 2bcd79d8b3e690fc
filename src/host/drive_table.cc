/*
 * Keeps up to one mapped drive per capital letter, each with a current directory in DOS form. The
 * constructor enters the drives at the root, then looks for the one whose host root lies closest
 * above the working directory and makes it current. Lookups go through Find, which turns away
 * letters outside A to Z before the array is indexed.
 */
#include "host/drive_table.h"

#include <cassert>

#include "base/path_components.h"

namespace tagmix {

namespace {

bool SameBytes(std::string_view a, std::string_view b) { return a == b; }

// Whether `root` is `directory` or one of the directories above it.
bool Holds(const HostDirectory& root, const HostDirectory& directory, const SameComponent& same) {
  // Besides ruling out a deeper root, this keeps `directory[i]` in range below. An empty root
  // passes the loop and holds every directory.
  if (root.size() > directory.size()) return false;
  for (std::size_t i = 0; i < root.size(); ++i) {
    if (!same(root[i], directory[i])) return false;
  }
  return true;
}

// The DOS form of the components of `directory` below its first `depth`.
std::string DirectoryBelow(const HostDirectory& directory, std::size_t depth) {
  std::string below;
  // With components home, bbs, mail and a depth of 1 this gives "\bbs\mail"; a depth equal to the
  // size adds nothing, and the result is "\".
  for (std::size_t i = depth; i < directory.size(); ++i) below += "\\" + directory[i];
  return below.empty() ? "\\" : below;
}

}  // namespace

HostDirectory HostDirectoryOf(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> components = SplitPath(path, separators);
  return HostDirectory(components.begin(), components.end());
}

std::size_t DriveTable::IndexOf(char letter) {
  assert(letter >= 'A' && letter <= 'Z' && "drive letters of the map are capitals A to Z");
  return static_cast<std::size_t>(letter - 'A');
}

DriveTable::DriveTable(const std::vector<MappedDrive>& drives,
                       const std::optional<HostDirectory>& workingDirectory,
                       std::optional<char> ownDrive, SameComponent same) {
  if (!same) same = SameBytes;
  for (const MappedDrive& drive : drives) {
    std::optional<Entry>& entry = entries_[IndexOf(drive.letter)];
    assert(!entry && "the map names each drive letter once");
    entry = Entry{drive, "\\"};
  }

  // Walking the letters in order and taking only a deeper root keeps the
  // first letter when two map the same directory.
  Entry* holder = nullptr;
  for (std::optional<Entry>& entry : entries_) {
    // A drive without a host root cannot hold the working directory, and keeps "\" as its current
    // directory.
    if (!entry || !entry->drive.root || !workingDirectory) continue;
    const HostDirectory& root = *entry->drive.root;
    if (!Holds(root, *workingDirectory, same)) continue;
    if (holder == nullptr || root.size() > holder->drive.root->size()) holder = &*entry;
  }
  if (holder != nullptr) {
    holder->currentDirectory = DirectoryBelow(*workingDirectory, holder->drive.root->size());
    currentDrive_ = holder->drive.letter;
  } else if (ownDrive && Find(*ownDrive) == nullptr) {
    // The own drive counts only when no mapped drive holds the working directory and its letter is
    // not itself mapped.
    currentDrive_ = ownDrive;
  }
}

const MappedDrive* DriveTable::Find(char letter) const {
  // Lower-case letters are not found either; IndexOf would assert on them.
  if (letter < 'A' || letter > 'Z') return nullptr;
  const std::optional<Entry>& entry = entries_[IndexOf(letter)];
  return entry ? &entry->drive : nullptr;
}

std::optional<std::string> DriveTable::CurrentDirectory(char letter) const {
  // Covers both a letter out of range and an unmapped one, so the entry read next exists.
  if (Find(letter) == nullptr) return std::nullopt;
  return entries_[IndexOf(letter)]->currentDirectory;
}

}  // namespace tagmix
