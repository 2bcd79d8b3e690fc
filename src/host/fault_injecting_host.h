#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/forwarding_host.h"
#include "host/host.h"

namespace tagmix {

/// The host operations that can be refused, for counting and fault injection.
enum class HostOp : std::uint8_t {
  kOpenForReading,
  kOpenStandardInput,
  kOpenEmptyInput,
  kOpenForWriting,
  kCreateNewFile,
  kTruncate,
  kRead,
  kWrite,
  kClose,
  kSetRawMode,
  kFlush,
};
inline constexpr std::size_t kHostOpCount = 11;
/// The operation's name, for test output.
std::string_view HostOpName(HostOp op);

enum class FaultMode : std::uint8_t {
  kOnce,        ///< Only the chosen call fails.
  kPersistent,  ///< The chosen call and every later one of the same kind fail.
};

/// One counted operation, as the log keeps it.
struct HostCall {
  HostOp op;
  /// The full path it was given, or that its handle was opened with; empty
  /// for standard input and the empty input.
  std::string path;
  /// Console bytes written through this host before the operation began.
  std::size_t consoleBefore = 0;
  /// Bytes a read or a write moved.
  std::size_t transferred = 0;
  /// What the operation returned, injected or not.
  Fault fault = Fault::kNone;
};

/// A host for tests that wraps any other host, in memory or real, and passes
/// every call on to it, except that it can make a counted operation (HostOp)
/// fail: the nth call of a kind, once or from then on, or the kth counted
/// call of any kind. An operation failed that way never reaches the host
/// below, except Close, which always does, so that the handle is free
/// afterwards as the interface promises. Every counted operation is logged
/// with the file it worked on, so a test can assert the access pattern and
/// pick the call to fail.
class FaultInjectingHost final : public ForwardingHost {
 public:
  /// Wraps `inner`, which must outlive this host.
  explicit FaultInjectingHost(Host& inner) : ForwardingHost(inner) {}

  /// The nth call (1-based) of the operation fails with the fault.
  void FailOn(HostOp op, int nth, Fault fault, FaultMode mode = FaultMode::kOnce);
  /// The kth counted operation of any kind (1-based) fails with the fault.
  void FailAtCall(int k, Fault fault);
  /// Every Read asks the host below for at most this many bytes, so that a
  /// small file costs many reads; 0 leaves reads alone.
  void LimitReadsTo(std::size_t bytes) { readLimit_ = bytes; }
  /// Called with each log entry as the operation begins, before a fault is
  /// chosen for it: a test can look at the files below at that moment, or
  /// throw to stop a run that goes on too long.
  void WatchCalls(std::function<void(const HostCall&)> watcher) { watcher_ = std::move(watcher); }

  /// How often an injected fault fired.
  int faultsFired() const { return faultsFired_; }
  /// How many operations of the kind were counted.
  int callsOf(HostOp op) const { return callsOf_[static_cast<std::size_t>(op)]; }
  /// Every counted operation so far, in order.
  const std::vector<HostCall>& calls() const { return calls_; }
  /// Handles opened through this host and not yet closed.
  std::size_t openHandleCount() const { return paths_.size(); }

  // The verbs it changes; ForwardingHost passes every other one on.
  void WriteToConsole(std::string_view bytes) override;
  OpenResult OpenForReading(const std::string& fullPath) override;
  OpenResult OpenStandardInput() override;
  OpenResult OpenEmptyInput() override;
  OpenResult OpenForWriting(const std::string& fullPath) override;
  OpenResult CreateNewFile(const std::string& fullPath) override;
  Fault Truncate(Handle handle) override;
  TransferResult Read(Handle handle, char* buffer, std::size_t capacity) override;
  TransferResult Write(Handle handle, const char* data, std::size_t size) override;
  Fault Flush(Handle handle) override;
  Fault Close(Handle handle) override;
  Fault SetRawMode(Handle handle) override;

 private:
  /// The nth call of one operation fails, once or from then on.
  struct OperationFault {
    HostOp op;
    int nth;
    Fault fault;
    FaultMode mode;
  };

  /// Logs and counts the operation; the fault it must fail with, if any.
  Fault Begin(HostOp op, std::string path);
  /// The path the handle was opened with.
  std::string PathOf(Handle handle) const;
  /// Notes what an open gave: its fault in the log, its handle's path.
  OpenResult Opened(OpenResult result, const std::string& path);
  Fault Finished(Fault fault);
  TransferResult Finished(TransferResult result);

  std::vector<OperationFault> operationFaults_;
  std::vector<std::pair<int, Fault>> callFaults_;
  std::array<int, kHostOpCount> callsOf_{};
  std::vector<HostCall> calls_;
  std::map<Handle, std::string> paths_;
  std::function<void(const HostCall&)> watcher_;
  std::size_t consoleBytes_ = 0;
  std::size_t readLimit_ = 0;
  int faultsFired_ = 0;
};

}  // namespace tagmix
