#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "host/host.h"
#include "support/allocation_faults.h"
#include "support/run_scenarios.h"

namespace tagmix::test {

/// What one whole run under an allocation fault left behind.
struct AllocationRun {
  int status = -1;
  bool badAllocEscaped = false;
  bool otherEscaped = false;
  std::size_t counted = 0;
  std::size_t failed = 0;
  std::size_t swallowed = 0;  ///< Failures that no WithMemory raised as its code.
  std::string console;
  std::optional<std::string> output;
  std::map<std::string, std::string> inputs;  ///< Every other file, by the scenario's name.
  std::size_t openHandles = 0;
};

/// The block sizes of the line reader and of the output files for a run.
struct BlockSizes {
  const char* name;
  std::size_t read;
  std::size_t write;
};

/// The default blocks, and blocks small enough that every file costs many
/// host calls and output blocks reach the disk in the middle of the run.
extern const BlockSizes kSweepBlockSizes[2];

/// Runs `body`, which returns an exit status, with the fault armed, and
/// keeps what it returned or let escape and what was counted. Only the body
/// is armed: what the test does around it takes memory freely, and nothing
/// in the handlers allocates.
template <typename Body>
void RunArmed(const AllocationFault& fault, AllocationRun& run, Body body) {
  AllocationFaults faults(fault);
  try {
    run.status = body();
  } catch (const std::bad_alloc&) {
    run.badAllocEscaped = true;
  } catch (...) {
    run.otherEscaped = true;
  }
  run.counted = faults.counted();
  run.failed = faults.failed();
  run.swallowed = faults.swallowed();
}

/// Runs the scenario on a fresh in-memory host, whose own allocations are
/// not counted, with the fault.
AllocationRun RunWithAllocationFault(const RunScenario& scenario, const BlockSizes& blocks,
                                     const AllocationFault& fault);

/// Builds, before the run is armed, the host through which a run reaches
/// real files.
using RealFilesHostMaker = std::function<std::unique_ptr<Host>()>;

/// Runs the scenario on real files in `directory`, emptied and filled with
/// the scenario's files and made the working directory for the run, through
/// the host that `makeFiles` builds: what it allocates counts as the
/// program's; only the console stays in memory. The host is gone before the
/// files are read back.
AllocationRun RunOnRealFilesWithAllocationFault(const RunScenario& scenario,
                                                const BlockSizes& blocks,
                                                const std::filesystem::path& directory,
                                                const RealFilesHostMaker& makeFiles,
                                                const AllocationFault& fault);

/// How a run whose allocation failed differs from what it must be, measured
/// against the good run; empty when it does not. It must end with "Out of
/// memory" and 1 at start-up, or with 7 or 14 and the trap's line after
/// whole lines that the good run printed before any trap of its own; let
/// nothing escape; have each failure raised as its code by a WithMemory, not
/// taken by the run's backstop, which would give 7 where 14 may be due;
/// leave the inputs as they were, the output untouched or a prefix of the
/// good one, and no handle open.
std::string AllocationMismatch(const RunScenario& scenario, const AllocationRun& good,
                               const AllocationRun& got);

/// Runs a scenario with an allocation fault.
using AllocationRunner = std::function<AllocationRun(const AllocationFault&)>;

/// Fails each allocation of the good run in turn, once and from then on,
/// and reports every run that AllocationMismatch finds wrong (the first few).
void SweepEveryAllocation(const RunScenario& scenario, const AllocationRunner& run);

}  // namespace tagmix::test
