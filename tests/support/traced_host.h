#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/memory_host.h"

namespace tagmix::testing {

/// One counted host operation of a run, with what a fault sweep needs to know
/// about the moment it happened.
struct TracedOperation {
  HostOp op;
  /// The file it worked on, in capitals with "\" separators; empty for a device.
  std::string path;
  /// Console bytes written before the operation began.
  std::size_t consoleBefore = 0;
  /// What the watched file held before the operation began; none when absent
  /// or not watched.
  std::optional<std::string> watchedBefore;
  /// Bytes a read or a write moved.
  std::size_t transferred = 0;
  /// What the operation returned.
  Fault fault = Fault::kNone;
};

/// A MemoryHost that keeps a trace of every counted operation: which file it
/// was on, how far the console and one watched file (the output) had got,
/// and what the operation gave (the watched file's contents only when asked
/// for: copying them at every operation is the cost of a reference run, not
/// of every run of a sweep). Reads can be capped to a few bytes, so that a
/// small file costs many reads and a sweep can fail each of them. A run that
/// makes more operations than the budget allows is taken for one that never
/// ends, and the host throws std::runtime_error to stop it.
class TracedHost : public MemoryHost {
 public:
  explicit TracedHost(std::string watchedPath, bool watchContents = true,
                      std::size_t operationBudget = 100000)
      : watchedPath_(Canonical(watchedPath)),
        watchContents_(watchContents),
        operationBudget_(operationBudget) {}

  /// Every Read is asked for at most this many bytes; 0 leaves reads alone.
  void SetReadChunk(std::size_t bytes) { readChunk_ = bytes; }

  const std::vector<TracedOperation>& trace() const { return trace_; }
  const std::string& watchedPath() const { return watchedPath_; }

  /// The form the trace gives paths in.
  static std::string Canonical(const std::string& fullPath);

  OpenResult OpenForReading(const std::string& fullPath) override;
  OpenResult OpenDevice(std::string_view deviceName) override;
  OpenResult OpenForWriting(const std::string& fullPath) override;
  OpenResult CreateNewFile(const std::string& fullPath) override;
  Fault Truncate(Handle handle) override;
  TransferResult Read(Handle handle, char* buffer, std::size_t capacity) override;
  TransferResult Write(Handle handle, const char* data, std::size_t size) override;
  Fault Close(Handle handle) override;
  Fault SetRawMode(Handle handle) override;

 private:
  void Begin(HostOp op, std::string path);
  std::string PathOf(Handle handle) const;
  OpenResult Opened(OpenResult result, const std::string& path);

  std::string watchedPath_;
  bool watchContents_;
  std::size_t operationBudget_;
  std::size_t readChunk_ = 0;
  std::map<Handle, std::string> paths_;
  std::vector<TracedOperation> trace_;
};

}  // namespace tagmix::testing
