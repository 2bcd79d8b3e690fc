/*
 * Records what a MemoryHost run does, operation by operation. An override has Begin append an
 * entry with the state beforehand, calls MemoryHost, then completes that entry through
 * trace_.back() with the outcome. Successful opens store their path in paths_, which lets later
 * calls that carry only a handle be traced to a file.
 */
#include "support/traced_host.h"

#include <algorithm>
#include <stdexcept>

#include "base/ascii_case.h"

namespace tagmix::testing {

std::string TracedHost::Canonical(const std::string& fullPath) {
  std::string out = fullPath;
  // "c:/mail/a.bbs" becomes "C:\MAIL\A.BBS", so different spellings of a path compare equal in the
  // trace.
  for (char& c : out) {
    if (c == '/') c = '\\';
    c = AsciiCapital(c);
  }
  return out;
}

// Every override records first and then lets MemoryHost count the call, so
// entry k of the trace is the kth counted operation.
void TracedHost::Begin(HostOp op, std::string path) {
  // Checked before anything is recorded: with a budget of 3, the fourth operation throws, leaves
  // no entry and does not reach MemoryHost.
  if (trace_.size() >= operationBudget_) {
    throw std::runtime_error("the run went on past its operation budget");
  }
  // The values follow the field order of TracedOperation and are taken before the operation runs,
  // so they show what would remain if it failed without effect.
  TracedOperation traced{op, std::move(path), console().size(),
                         watchContents_ ? FileContents(watchedPath_) : std::nullopt};
  trace_.push_back(std::move(traced));
}

std::string TracedHost::PathOf(Handle handle) const {
  auto found = paths_.find(handle);
  // An unknown handle gives the same empty path as a device.
  return found == paths_.end() ? std::string() : found->second;
}

OpenResult TracedHost::Opened(OpenResult result, const std::string& path) {
  trace_.back().fault = result.fault;
  // A failed open has no usable handle to map. Assignment replaces any older path when a handle
  // number is used again.
  if (result.ok()) paths_[result.handle] = path;
  return result;
}

OpenResult TracedHost::OpenForReading(const std::string& fullPath) {
  std::string path = Canonical(fullPath);
  Begin(HostOp::kOpenForReading, path);
  return Opened(MemoryHost::OpenForReading(fullPath), path);
}

OpenResult TracedHost::OpenDevice(std::string_view deviceName) {
  Begin(HostOp::kOpenDevice, "");
  return Opened(MemoryHost::OpenDevice(deviceName), "");
}

OpenResult TracedHost::OpenForWriting(const std::string& fullPath) {
  std::string path = Canonical(fullPath);
  Begin(HostOp::kOpenForWriting, path);
  return Opened(MemoryHost::OpenForWriting(fullPath), path);
}

OpenResult TracedHost::CreateNewFile(const std::string& fullPath) {
  std::string path = Canonical(fullPath);
  Begin(HostOp::kCreateNewFile, path);
  return Opened(MemoryHost::CreateNewFile(fullPath), path);
}

Fault TracedHost::Truncate(Handle handle) {
  Begin(HostOp::kTruncate, PathOf(handle));
  Fault fault = MemoryHost::Truncate(handle);
  trace_.back().fault = fault;
  return fault;
}

TransferResult TracedHost::Read(Handle handle, char* buffer, std::size_t capacity) {
  Begin(HostOp::kRead, PathOf(handle));
  // With a chunk of 4, a request for 512 bytes reaches MemoryHost as 4, and the caller gets a
  // short read.
  if (readChunk_ != 0) capacity = std::min(capacity, readChunk_);
  TransferResult result = MemoryHost::Read(handle, buffer, capacity);
  trace_.back().transferred = result.count;
  trace_.back().fault = result.fault;
  return result;
}

TransferResult TracedHost::Write(Handle handle, const char* data, std::size_t size) {
  Begin(HostOp::kWrite, PathOf(handle));
  TransferResult result = MemoryHost::Write(handle, data, size);
  trace_.back().transferred = result.count;
  trace_.back().fault = result.fault;
  return result;
}

Fault TracedHost::Close(Handle handle) {
  Begin(HostOp::kClose, PathOf(handle));
  // Begin already holds its own copy of the path. The mapping goes even if the close then fails,
  // so later calls on that handle trace an empty path.
  paths_.erase(handle);
  Fault fault = MemoryHost::Close(handle);
  trace_.back().fault = fault;
  return fault;
}

Fault TracedHost::SetRawMode(Handle handle) {
  Begin(HostOp::kSetRawMode, PathOf(handle));
  // No bytes move here, so transferred keeps its 0 and only the fault is filled in.
  Fault fault = MemoryHost::SetRawMode(handle);
  trace_.back().fault = fault;
  return fault;
}

}  // namespace tagmix::testing
