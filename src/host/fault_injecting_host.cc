/*
 * Runs each counted operation through the same steps: Begin logs and counts it and picks a planned
 * fault, the host below is called if there is none, and Opened or Finished completes the log
 * entry. These last two write to the newest entry, so they must run before another counted
 * operation begins. Handles are tied to paths from a successful open until Close, which lets
 * operations that get only a handle be logged with their file.
 */
#include "host/fault_injecting_host.h"

#include <algorithm>

namespace tagmix {

std::string_view HostOpName(HostOp op) {
  switch (op) {
    case HostOp::kOpenForReading:
      return "OpenForReading";
    case HostOp::kOpenStandardInput:
      return "OpenStandardInput";
    case HostOp::kOpenEmptyInput:
      return "OpenEmptyInput";
    case HostOp::kOpenForWriting:
      return "OpenForWriting";
    case HostOp::kCreateNewFile:
      return "CreateNewFile";
    case HostOp::kTruncate:
      return "Truncate";
    case HostOp::kRead:
      return "Read";
    case HostOp::kWrite:
      return "Write";
    case HostOp::kClose:
      return "Close";
    case HostOp::kSetRawMode:
      return "SetRawMode";
    case HostOp::kFlush:
      return "Flush";
  }
  return "?";
}

// Counting starts with the host's first call, not with this one. After five reads, a plan for read
// 2 no longer fires if it is kOnce, but fails read 6 if it is kPersistent.
void FaultInjectingHost::FailOn(HostOp op, int nth, Fault fault, FaultMode mode) {
  operationFaults_.push_back(OperationFault{op, nth, fault, mode});
}

void FaultInjectingHost::FailAtCall(int k, Fault fault) { callFaults_.emplace_back(k, fault); }

// The watcher sees the entry before the fault is chosen, so what it looks at
// is the state the operation met, whether it then fails or not.
Fault FaultInjectingHost::Begin(HostOp op, std::string path) {
  calls_.push_back(HostCall{op, std::move(path), consoleBytes_, 0, Fault::kNone});
  // The watcher gets a reference into the log, which the next logged operation may invalidate; it
  // must copy what it wants to keep.
  if (watcher_) watcher_(calls_.back());
  int nth = ++callsOf_[static_cast<std::size_t>(op)];
  int k = static_cast<int>(calls_.size());
  // Plans by overall call number come before plans by kind, and within each list the first match
  // wins, so at most one fault fires per operation.
  for (const auto& [call, fault] : callFaults_) {
    if (call == k) {
      ++faultsFired_;
      return fault;
    }
  }
  for (const OperationFault& planned : operationFaults_) {
    if (planned.op != op) continue;
    if (nth == planned.nth || (planned.mode == FaultMode::kPersistent && nth > planned.nth)) {
      ++faultsFired_;
      return planned.fault;
    }
  }
  return Fault::kNone;
}

std::string FaultInjectingHost::PathOf(Handle handle) const {
  // An unknown handle gives the same empty path as standard input.
  auto found = paths_.find(handle);
  return found == paths_.end() ? std::string() : found->second;
}

OpenResult FaultInjectingHost::Opened(OpenResult result, const std::string& path) {
  calls_.back().fault = result.fault;
  // Failed opens leave no entry, so the size of this map is the number of open handles; standard
  // input counts too, with an empty path.
  if (result.ok()) paths_[result.handle] = path;
  return result;
}

Fault FaultInjectingHost::Finished(Fault fault) {
  calls_.back().fault = fault;
  return fault;
}

TransferResult FaultInjectingHost::Finished(TransferResult result) {
  calls_.back().transferred = result.count;
  calls_.back().fault = result.fault;
  return result;
}

void FaultInjectingHost::WriteToConsole(std::string_view bytes) {
  // Console writes are counted but not logged, and no plan can fail them.
  consoleBytes_ += bytes.size();
  ForwardingHost::WriteToConsole(bytes);
}

OpenResult FaultInjectingHost::OpenForReading(const std::string& fullPath) {
  if (Fault fault = Begin(HostOp::kOpenForReading, fullPath); fault != Fault::kNone) {
    return Opened({kNoHandle, fault}, fullPath);
  }
  return Opened(ForwardingHost::OpenForReading(fullPath), fullPath);
}

OpenResult FaultInjectingHost::OpenStandardInput() {
  if (Fault fault = Begin(HostOp::kOpenStandardInput, ""); fault != Fault::kNone) {
    return Opened({kNoHandle, fault}, "");
  }
  return Opened(ForwardingHost::OpenStandardInput(), "");
}

OpenResult FaultInjectingHost::OpenEmptyInput() {
  if (Fault fault = Begin(HostOp::kOpenEmptyInput, ""); fault != Fault::kNone) {
    return Opened({kNoHandle, fault}, "");
  }
  return Opened(ForwardingHost::OpenEmptyInput(), "");
}

OpenResult FaultInjectingHost::OpenForWriting(const std::string& fullPath) {
  if (Fault fault = Begin(HostOp::kOpenForWriting, fullPath); fault != Fault::kNone) {
    return Opened({kNoHandle, fault}, fullPath);
  }
  return Opened(ForwardingHost::OpenForWriting(fullPath), fullPath);
}

OpenResult FaultInjectingHost::CreateNewFile(const std::string& fullPath) {
  if (Fault fault = Begin(HostOp::kCreateNewFile, fullPath); fault != Fault::kNone) {
    return Opened({kNoHandle, fault}, fullPath);
  }
  return Opened(ForwardingHost::CreateNewFile(fullPath), fullPath);
}

Fault FaultInjectingHost::Truncate(Handle handle) {
  if (Fault fault = Begin(HostOp::kTruncate, PathOf(handle)); fault != Fault::kNone) {
    return Finished(fault);
  }
  return Finished(ForwardingHost::Truncate(handle));
}

TransferResult FaultInjectingHost::Read(Handle handle, char* buffer, std::size_t capacity) {
  if (Fault fault = Begin(HostOp::kRead, PathOf(handle)); fault != Fault::kNone) {
    return Finished(TransferResult{0, fault});
  }
  // With a limit of 100, a read of 4096 bytes asks for 100; a limit above the capacity changes
  // nothing.
  if (readLimit_ != 0) capacity = std::min(capacity, readLimit_);
  return Finished(ForwardingHost::Read(handle, buffer, capacity));
}

TransferResult FaultInjectingHost::Write(Handle handle, const char* data, std::size_t size) {
  if (Fault fault = Begin(HostOp::kWrite, PathOf(handle)); fault != Fault::kNone) {
    return Finished(TransferResult{0, fault});
  }
  return Finished(ForwardingHost::Write(handle, data, size));
}

Fault FaultInjectingHost::Flush(Handle handle) {
  if (Fault fault = Begin(HostOp::kFlush, PathOf(handle)); fault != Fault::kNone) {
    return Finished(fault);
  }
  return Finished(ForwardingHost::Flush(handle));
}

Fault FaultInjectingHost::Close(Handle handle) {
  // Begin needs the path, so it must run before the erase.
  Fault injected = Begin(HostOp::kClose, PathOf(handle));
  paths_.erase(handle);
  Fault fault = ForwardingHost::Close(handle);
  // An injected fault hides whatever the real close returned.
  return Finished(injected != Fault::kNone ? injected : fault);
}

Fault FaultInjectingHost::SetRawMode(Handle handle) {
  if (Fault fault = Begin(HostOp::kSetRawMode, PathOf(handle)); fault != Fault::kNone) {
    return Finished(fault);
  }
  return Finished(ForwardingHost::SetRawMode(handle));
}

}  // namespace tagmix
