#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/forwarding_host.h"
#include "host/host.h"
#include "support/allocation_faults.h"

namespace tagmix::test {

/// A host for the allocation sweeps: the console of one host, the facts and
/// files of another, and a count of the handles left open. What the console
/// allocates is never counted (a test console stands for the system); what
/// the files and facts allocate is counted only when `filesAreProgram` (the
/// POSIX host is part of the program, the in-memory host only stands for a
/// system).
class AllocationSweepHost final : public ForwardingHost {
 public:
  /// `console` and `files` must outlive this host.
  AllocationSweepHost(ConsoleHost& console, Host& files, bool filesAreProgram)
      : ForwardingHost(console, files), filesAreProgram_(filesAreProgram) {}

  /// Handles opened through this host and not closed again.
  std::size_t openHandles() const { return openHandles_; }

  OpenResult OpenForReading(const std::string& fullPath) override {
    return Opened(ForwardingHost::OpenForReading(fullPath));
  }
  OpenResult OpenStandardInput() override { return Opened(ForwardingHost::OpenStandardInput()); }
  OpenResult OpenEmptyInput() override { return Opened(ForwardingHost::OpenEmptyInput()); }
  OpenResult OpenForWriting(const std::string& fullPath) override {
    return Opened(ForwardingHost::OpenForWriting(fullPath));
  }
  OpenResult CreateNewFile(const std::string& fullPath) override {
    return Opened(ForwardingHost::CreateNewFile(fullPath));
  }
  Fault Close(Handle handle) override {
    --openHandles_;
    return ForwardingHost::Close(handle);
  }

 private:
  bool Uncounted(Below below) const { return below == Below::kConsole || !filesAreProgram_; }
  void Passing(Below below) const override {
    if (Uncounted(below)) UncountedAllocations::Begin();
  }
  void Returned(Below below) const noexcept override {
    if (Uncounted(below)) UncountedAllocations::End();
  }
  OpenResult Opened(OpenResult result) {
    if (result.ok()) ++openHandles_;
    return result;
  }

  bool filesAreProgram_;
  std::size_t openHandles_ = 0;
};

}  // namespace tagmix::test
