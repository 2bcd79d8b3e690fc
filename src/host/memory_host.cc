/*
 * Keeps a whole DOS-like file system in maps: a normalised path leads to an inode, an inode to a
 * node with the bytes, and an open handle to an inode with its own position. Opens turn the
 * caller's path into an own path through the drive map, normalise it, and check faults in a fixed
 * order before a handle is made. Because handles and link names share nodes, a write or cut
 * through one is seen through the others. Setup calls such as AddFile work on own paths and do not
 * go through the drive map.
 */
#include "host/memory_host.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/ascii_case.h"
#include "base/path_components.h"
#include "base/run_error.h"

namespace tagmix {

MemoryHost::MemoryHost() { AddDrive('C'); }

// The root goes in as "C:", without a backslash, because that is what Normalise makes of "C:\".
// Only the root is added: a current directory given here is not entered in directories_, which
// SetDriveDirectory does.
void MemoryHost::AddDrive(char drive, std::string currentDirectory) {
  drives_[drive] = std::move(currentDirectory);
  directories_.insert(std::string(1, drive) + ":");
}

// The current directory is set first; AddDirectory then finds the drive present and leaves that
// entry alone, adding only the directories.
void MemoryHost::SetDriveDirectory(char drive, const std::string& directory) {
  drives_[drive] = directory;
  AddDirectory(std::string(1, drive) + ":" + directory);
}

// DOS file names do not depend on letter case, and "/" separates like "\".
std::string MemoryHost::Normalise(const std::string& fullPath) {
  // The result is the key for names_, directories_ and held_, so each lookup must pass through
  // here first. Example: "c:/bbs/" becomes "C:\BBS". Trailing separators go only while more than
  // two characters remain, so "C:\" ends as "C:" and not as a bare letter.
  std::string out;
  out.reserve(fullPath.size());
  for (char c : fullPath) {
    if (IsPathSeparator(c)) c = '\\';
    out += AsciiCapital(c);
  }
  while (out.size() > 2 && out.back() == '\\') out.pop_back();
  return out;
}

// The parent of "C:\BBS" is "C:", and that of "C:" is the empty string, which ends the climb in
// AddDirectory.
std::string MemoryHost::Parent(const std::string& normalised) {
  std::size_t slash = normalised.rfind('\\');
  return slash == std::string::npos ? std::string() : normalised.substr(0, slash);
}

void MemoryHost::AddDirectory(const std::string& fullPath) {
  std::string path = Normalise(fullPath);
  while (path.size() >= 2) {
    directories_.insert(path);
    // A drive first met through a path starts with its root as current directory; try_emplace
    // leaves the directory of a known drive as it is.
    drives_.try_emplace(path[0], 1, '\\');
    path = Parent(path);
  }
}

void MemoryHost::AddFile(const std::string& fullPath, std::string bytes) {
  std::string path = Normalise(fullPath);
  AddDirectory(Parent(path));
  auto found = names_.find(path);
  if (found != names_.end()) {
    // Replacing the bytes in the same node keeps the inode, so links and open handles see the new
    // content, and the device and read-only marks stay.
    nodes_[found->second].bytes = std::move(bytes);
    return;
  }
  names_[path] = NewNode(std::move(bytes), /*isDevice=*/false);
}

void MemoryHost::AddDevice(const std::string& fullPath, std::string bytes) {
  AddFile(fullPath, std::move(bytes));
  nodes_[names_[Normalise(fullPath)]].isDevice = true;
}

// The mark sits on the node, so it holds for each link to the file too. It is looked at when a
// file is opened for writing; a handle already open goes on writing. A path without a file is
// ignored.
void MemoryHost::SetReadOnly(const std::string& fullPath, bool readOnly) {
  auto found = names_.find(Normalise(fullPath));
  if (found != names_.end()) nodes_[found->second].readOnly = readOnly;
}

// The hold belongs to the path, not the node: a link to the same file still opens. The file need
// not exist, since PathFault looks here before names_ is searched, so creating it is refused as
// well.
void MemoryHost::HoldFile(const std::string& fullPath, Fault fault) {
  held_[Normalise(fullPath)] = fault;
}

// The letter must be a capital, as the lookups use the first letter of a normalised path. For a
// mapped drive it is the own drive behind it that counts.
void MemoryHost::SetDriveFault(char drive, Fault fault) { driveFaults_[drive] = fault; }

void MemoryHost::SetCapacity(char drive, std::size_t bytes) { capacity_[drive] = bytes; }

void MemoryHost::AddLink(const std::string& aliasPath, const std::string& targetPath) {
  std::string alias = Normalise(aliasPath);
  AddDirectory(Parent(alias));
  // The target must exist already: at() throws std::out_of_range otherwise, before the alias is
  // entered. An alias that named another file now leads to the target.
  names_[alias] = names_.at(Normalise(targetPath));
}

bool MemoryHost::Exists(const std::string& fullPath) const {
  std::string path = Normalise(fullPath);
  return names_.count(path) != 0 || directories_.count(path) != 0;
}

std::optional<std::string> MemoryHost::FileContents(const std::string& fullPath) const {
  auto found = names_.find(Normalise(fullPath));
  // A missing file gives no value, whereas an empty file gives an empty string.
  if (found == names_.end()) return std::nullopt;
  return nodes_.at(found->second).bytes;
}

std::map<std::string, std::string> MemoryHost::AllFiles() const {
  std::map<std::string, std::string> files;
  // A file with several names appears once under each of them.
  for (const auto& [path, inode] : names_) files[path] = nodes_.at(inode).bytes;
  return files;
}

void MemoryHost::WriteToConsole(std::string_view bytes) {
  console_.append(bytes);
  consoleEvents_ += 'W';
}

void MemoryHost::DiscardTypedKeys() {
  ++keyDiscards_;
  consoleEvents_ += 'D';
}

void MemoryHost::WaitForKey() {
  ++keyWaits_;
  consoleEvents_ += 'K';
}

void MemoryHost::Pause(int) {
  ++pauses_;
  consoleEvents_ += 'P';
}

void MemoryHost::MapDrive(char letter, const std::string& directory) {
  mapped_[letter] = Normalise(directory);
}

// The own drives stand for the host's directories: "E:\EMU" is {"E:", "EMU"}.
DriveTable MemoryHost::Drives() const {
  std::vector<MappedDrive> drives;
  for (const auto& [letter, directory] : mapped_) {
    MappedDrive drive{letter, std::nullopt};
    HostDirectory components = HostDirectoryOf(directory, kPathSeparators);
    // A map entry whose directory is absent still yields a drive, with the place kept as
    // missingRoot, so the table can tell a drive that is not ready from one that is not mapped.
    if (directories_.count(directory) != 0) {
      drive.root = std::move(components);
    } else {
      drive.missingRoot = std::move(components);
    }
    drives.push_back(std::move(drive));
  }
  // Stays without a value when the current drive was never added.
  std::optional<HostDirectory> working;
  if (auto own = drives_.find(currentDrive_); own != drives_.end()) {
    working = HostDirectoryOf(Normalise(std::string(1, currentDrive_) + ":" + own->second),
                              kPathSeparators);
  }
  return DriveTable(drives, working, currentDrive_);
}

// Sets ownPath even when it returns a fault, which HostPathName relies on. With D mapped to
// "E:\EMU", "D:\X.TXT" gives "E:\EMU\X.TXT". The result is not looked up in the map again, so an
// own drive hidden by a mapped letter can still be reached as a target.
Fault MemoryHost::Unmapped(const std::string& fullPath, std::string& ownPath) const {
  ownPath = fullPath;
  if (fullPath.size() < 2 || fullPath[1] != ':') return Fault::kNone;
  auto mapped = mapped_.find(AsciiCapital(fullPath[0]));
  if (mapped == mapped_.end()) return Fault::kNone;
  ownPath = mapped->second + fullPath.substr(2);
  return directories_.count(mapped->second) == 0 ? Fault::kNotReady : Fault::kNone;
}

const HostFacts& MemoryHost::Facts() const {
  if (!dataMemoryAvailable_) RaiseRunError(code::kOutOfMemory);
  // Worked out at each call, since the map and the current drive may have changed. The returned
  // reference is to the same object each time, so a later call updates what an earlier caller
  // holds.
  facts_.currentDirectoryOnDrive = Drives().CurrentDrive().has_value();
  return facts_;
}

char MemoryHost::CurrentDrive() {
  if (mapped_.empty()) return currentDrive_;
  return Drives().CurrentDrive().value_or(currentDrive_);
}

std::optional<std::string> MemoryHost::CurrentDirectory(char drive) {
  // The map is asked first, because a mapped letter hides the own drive of that letter.
  if (mapped_.count(drive) != 0) return Drives().CurrentDirectory(drive);
  auto found = drives_.find(drive);
  if (found == drives_.end()) return std::nullopt;
  return found->second;
}

Fault MemoryHost::DriveFault(char drive) const {
  auto found = driveFaults_.find(drive);
  return found == driveFaults_.end() ? Fault::kNone : found->second;
}

// The fault that an open of the path meets before the file itself is looked at.
Fault MemoryHost::PathFault(const std::string& normalised) const {
  // The drive's fault comes before the directory check, so a drive that is not ready reports that
  // and not a missing path. An empty path has no letter, and '?' stands in for it.
  if (Fault fault = DriveFault(normalised.empty() ? '?' : normalised[0]); fault != Fault::kNone) {
    return fault;
  }
  // A drive's root is the one directory without a parent.
  if (directories_.count(normalised) == 0 && directories_.count(Parent(normalised)) == 0) {
    return Fault::kPathNotFound;
  }
  auto held = held_.find(normalised);
  if (held != held_.end()) return held->second;
  return Fault::kNone;
}

// Nodes are not erased, so the inode of an open handle still has its node and callers use the
// pointer without a null check. Elements of a std::map do not move, so the pointer survives later
// insertions.
MemoryHost::Node* MemoryHost::NodeOf(std::uint64_t inode) {
  auto found = nodes_.find(inode);
  return found == nodes_.end() ? nullptr : &found->second;
}

std::uint64_t MemoryHost::NewNode(std::string bytes, bool isDevice) {
  std::uint64_t inode = nextInode_++;
  nodes_[inode] = Node{std::move(bytes), isDevice, /*readOnly=*/false};
  return inode;
}

Handle MemoryHost::NewHandle(const OpenHandle& open) {
  Handle handle = nextHandle_++;
  handles_[handle] = open;
  return handle;
}

OpenResult MemoryHost::OpenExisting(const std::string& fullPath, bool forWriting) {
  std::string ownPath;
  if (Fault fault = Unmapped(fullPath, ownPath); fault != Fault::kNone) return {kNoHandle, fault};
  std::string path = Normalise(ownPath);
  if (Fault fault = PathFault(path); fault != Fault::kNone) return {kNoHandle, fault};
  // A directory is refused as access denied, ahead of the name lookup, which would report it as a
  // missing file.
  if (directories_.count(path) != 0) return {kNoHandle, Fault::kAccessDenied};
  auto found = names_.find(path);
  if (found == names_.end()) return {kNoHandle, Fault::kFileNotFound};
  if (forWriting && nodes_[found->second].readOnly) return {kNoHandle, Fault::kAccessDenied};
  // The handle takes the drive letter of the own path, so later faults and capacity are those of
  // the own drive.
  return {NewHandle(OpenHandle{found->second, path[0], forWriting, 0}), Fault::kNone};
}

OpenResult MemoryHost::OpenForReading(const std::string& fullPath) {
  return Numbered(OpenExisting(fullPath, /*forWriting=*/false));
}

// Each open of standard input delivers the scripted bytes from their start.
OpenResult MemoryHost::OpenStandardInput() {
  // The fresh node has no entry in names_: it counts towards no drive's usage and cannot be found
  // by path.
  std::uint64_t inode = NewNode(standardInput_, /*isDevice=*/true);
  return {NewHandle(OpenHandle{inode, '?', false, 0}), Fault::kNone};
}

OpenResult MemoryHost::OpenEmptyInput() {
  std::uint64_t inode = NewNode("", /*isDevice=*/true);
  return {NewHandle(OpenHandle{inode, '?', false, 0}), Fault::kNone};
}

OpenResult MemoryHost::OpenForWriting(const std::string& fullPath) {
  return AsOutput(Numbered(OpenExisting(fullPath, /*forWriting=*/true)));
}

OpenResult MemoryHost::CreateNewFile(const std::string& fullPath) {
  return AsOutput(Numbered(CreateMissingFile(fullPath)));
}

OpenResult MemoryHost::AsOutput(OpenResult opened) {
  if (opened.ok() && withoutLocks_) {
    // The handle was made just before, so at() finds it.
    opened.unlocked = !NodeOf(handles_.at(opened.handle).inode)->isDevice;
  }
  return opened;
}

// Reads what was written through an output handle, without moving its position. An offset at or
// past the end gives zero bytes: of 10 bytes, offset 8 with capacity 4 gives 2, and offset 12
// gives 0. The offset is limited before it is narrowed to size_t.
TransferResult MemoryHost::ReadBack(Handle handle, std::uint64_t offset, char* buffer,
                                    std::size_t capacity) {
  auto found = handles_.find(handle);
  if (found == handles_.end() || !found->second.forWriting) return {0, Fault::kAccessDenied};
  const std::string& bytes = NodeOf(found->second.inode)->bytes;
  std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size()));
  std::size_t count = std::min(capacity, bytes.size() - from);
  // Bytes, not text: no terminator is wanted.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  if (count != 0) std::memcpy(buffer, bytes.data() + from, count);
  return {count, Fault::kNone};
}

OpenResult MemoryHost::CreateMissingFile(const std::string& fullPath) {
  std::string ownPath;
  if (Fault fault = Unmapped(fullPath, ownPath); fault != Fault::kNone) return {kNoHandle, fault};
  std::string path = Normalise(ownPath);
  if (Fault fault = PathFault(path); fault != Fault::kNone) return {kNoHandle, fault};
  if (directories_.count(path) != 0) return {kNoHandle, Fault::kAccessDenied};
  if (names_.count(path) != 0) {
    // Another program made the file since it was found missing: it is opened
    // as the existing file it now is, and cut off.
    OpenResult existing = OpenExisting(fullPath, /*forWriting=*/true);
    if (!existing.ok()) return existing;
    if (Fault fault = Truncate(existing.handle); fault != Fault::kNone) {
      // The refused cut is what the caller is told; the handle goes with it.
      static_cast<void>(Close(existing.handle));
      return {kNoHandle, fault};
    }
    return existing;
  }
  std::uint64_t inode = NewNode("", /*isDevice=*/false);
  names_[path] = inode;
  // Reached only for a new name, so a file that was cut off instead is not listed.
  created_.push_back(path);
  return {NewHandle(OpenHandle{inode, path[0], true, 0}), Fault::kNone};
}

Fault MemoryHost::Truncate(Handle handle) {
  auto found = handles_.find(handle);
  if (found == handles_.end() || !found->second.forWriting) return Numbered(Fault::kAccessDenied);
  NodeOf(found->second.inode)->bytes.clear();
  found->second.position = 0;
  return Fault::kNone;
}

TransferResult MemoryHost::Read(Handle handle, char* buffer, std::size_t capacity) {
  return Numbered(ReadBytes(handle, buffer, capacity));
}

TransferResult MemoryHost::ReadBytes(Handle handle, char* buffer, std::size_t capacity) {
  auto found = handles_.find(handle);
  if (found == handles_.end() || found->second.forWriting) return {0, Fault::kAccessDenied};
  if (Fault fault = DriveFault(found->second.drive); fault != Fault::kNone) return {0, fault};
  const std::string& bytes = NodeOf(found->second.inode)->bytes;
  std::size_t& position = found->second.position;
  // Another handle may have cut the file below this position. The inner min keeps the unsigned
  // subtraction from wrapping: position 10 in 4 bytes gives a count of 0. Zero bytes with no fault
  // is the end of the file.
  std::size_t count = std::min(capacity, bytes.size() - std::min(position, bytes.size()));
  // Bytes, not text: no terminator is wanted.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  if (count != 0) std::memcpy(buffer, bytes.data() + position, count);
  position += count;
  return {count, Fault::kNone};
}

std::size_t MemoryHost::DriveUsage(char drive) const {
  std::set<std::uint64_t> counted;
  std::size_t used = 0;
  for (const auto& [path, inode] : names_) {
    // Each inode counts once, so a 100-byte file with two names on the drive uses 100 bytes.
    if (path[0] != drive || !counted.insert(inode).second) continue;
    used += nodes_.at(inode).bytes.size();
  }
  return used;
}

TransferResult MemoryHost::Write(Handle handle, const char* data, std::size_t size) {
  return Numbered(WriteBytes(handle, data, size));
}

TransferResult MemoryHost::WriteBytes(Handle handle, const char* data, std::size_t size) {
  auto found = handles_.find(handle);
  if (found == handles_.end() || !found->second.forWriting) return {0, Fault::kAccessDenied};
  OpenHandle& open = found->second;
  if (Fault fault = DriveFault(open.drive); fault != Fault::kNone) return {0, fault};
  std::string& bytes = NodeOf(open.inode)->bytes;
  std::size_t taken = size;
  if (auto capacity = capacity_.find(open.drive); capacity != capacity_.end()) {
    std::size_t used = DriveUsage(open.drive);
    // Only bytes past the file's present end need room; overwriting is free. With capacity 100, 90
    // used, and 20 bytes written at position 35 of a 40-byte file, growth is 15 and room 10, so 15
    // bytes are taken and the file ends at 50.
    std::size_t growth =
        open.position + size > bytes.size() ? open.position + size - bytes.size() : 0;
    std::size_t room = capacity->second > used ? capacity->second - used : 0;
    if (growth > room) taken = size - (growth - room);
  }
  // The string must be long enough before the copy. It only grows here, so bytes behind an
  // overwritten stretch stay.
  if (bytes.size() < open.position + taken) bytes.resize(open.position + taken);
  if (taken != 0) std::memcpy(bytes.data() + open.position, data, taken);
  open.position += taken;
  // A disk that fills takes what fits and says nothing more: a short write.
  return {taken, Fault::kNone};
}

// Memory has no cache to get past; the drive's fault applies as to a write.
Fault MemoryHost::Flush(Handle handle) {
  auto found = handles_.find(handle);
  if (found == handles_.end()) return Numbered(Fault::kAccessDenied);
  return Numbered(DriveFault(found->second.drive));
}

Fault MemoryHost::Close(Handle handle) {
  // Only the handle goes; the node and its bytes remain. Closing an unknown handle does nothing
  // and still succeeds.
  handles_.erase(handle);
  return Fault::kNone;
}

bool MemoryHost::IsCharacterDevice(Handle handle) {
  auto found = handles_.find(handle);
  return found != handles_.end() && NodeOf(found->second.inode)->isDevice;
}

// Devices in memory deliver their bytes as they are in any mode.
Fault MemoryHost::SetRawMode(Handle) { return Fault::kNone; }

std::optional<FileIdentity> MemoryHost::IdentifyHandle(Handle handle) {
  auto found = handles_.find(handle);
  if (found == handles_.end()) return std::nullopt;
  // The first number is the same for every file, so the inode alone tells files apart, and two
  // links to one file compare as the same.
  return FileIdentity{1, found->second.inode};
}

std::optional<FileIdentity> MemoryHost::IdentifyPath(const std::string& fullPath) {
  std::string ownPath;
  if (Unmapped(fullPath, ownPath) != Fault::kNone) return std::nullopt;
  auto found = names_.find(Normalise(ownPath));
  if (found == names_.end()) return std::nullopt;
  return FileIdentity{1, found->second};
}

std::string MemoryHost::HostPathName(const std::string& fullPath) {
  std::string ownPath;
  // A drive whose directory is missing still leads below it.
  static_cast<void>(Unmapped(fullPath, ownPath));
  if (ownPath.size() < 2 || ownPath[1] != ':') return "";
  // The path is not normalised, so the caller's letter case is kept below the drive. With D mapped
  // to "E:\EMU", "D:\x.txt" gives "/E/EMU/x.txt".
  std::string hostPath = "/" + ownPath.substr(0, 1) + ownPath.substr(2);
  std::replace(hostPath.begin(), hostPath.end(), '\\', '/');
  return hostPath;
}

namespace {

// The memory host's error numbers: one for each kind of fault, from here up.
constexpr int kFirstErrorNumber = 1000;

// The words a POSIX system has for the refusal each kind stands for.
constexpr std::string_view kFaultWords[] = {
    "",                                  // kNone
    "No such file or directory",         // kFileNotFound
    "No such file or directory",         // kPathNotFound
    "Too many open files",               // kTooManyOpenFiles
    "Permission denied",                 // kAccessDenied
    "Device or resource busy",           // kSharingViolation
    "Resource temporarily unavailable",  // kLockViolation
    "No space left on device",           // kDirectoryFull
    "No space left on device",           // kDiskFull
    "Operation not supported",           // kOtherRefusal
    "Read-only file system",             // kWriteProtected
    "No such device",                    // kUnknownUnit
    "No medium found",                   // kNotReady
    "Wrong medium type",                 // kUnknownMedia
    "Out of paper",                      // kOutOfPaper
    "Write fault",                       // kWriteFault
    "Input/output error",                // kHardwareError
};
// The table is indexed by kind, so a new kind needs its row at the matching place. This checks the
// number of rows, not their order.
static_assert(std::size(kFaultWords) == Fault::kHardwareError + 1, "words for every kind");

}  // namespace

// The number depends on the kind alone, so numbering a fault twice, as happens when Truncate fails
// inside CreateMissingFile, changes nothing. kHardwareError, the last of the 17 rows, gets 1016.
Fault MemoryHost::Numbered(Fault fault) {
  if (fault == Fault::kNone) return fault;
  return Fault(fault.kind(), kFirstErrorNumber + fault.kind(), fault.step());
}

OpenResult MemoryHost::Numbered(OpenResult result) {
  result.fault = Numbered(result.fault);
  return result;
}

TransferResult MemoryHost::Numbered(TransferResult result) {
  result.fault = Numbered(result.fault);
  return result;
}

std::string_view MemoryHost::SystemErrorText(int systemError, std::span<char> buffer) {
  const int kind = systemError - kFirstErrorNumber;
  // Numbers outside this host's range, and that of kNone, have no words and give an empty view.
  if (kind <= Fault::kNone || kind > Fault::kHardwareError) return {};
  std::string_view words = kFaultWords[kind];
  // Words too long for the buffer are cut: 1016 with room for 5 gives "Input". No terminator is
  // added, and the view is valid only as long as the caller's buffer.
  const std::size_t size = std::min(words.size(), buffer.size());
  std::copy_n(words.data(), size, buffer.data());
  return {buffer.data(), size};
}

}  // namespace tagmix
