// The allocation sweep on real files with the POSIX host, whose own
// allocations (gathering its facts, resolving paths) count as the program's:
// a lack of memory there must end the run as anywhere else, with no handle
// left open. And building the host takes no memory at all, so that nothing
// can fail before the start-up check has taken its reserve.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/posix_host.h"
#include "support/allocation_faults.h"
#include "support/allocation_sweep.h"
#include "support/run_scenarios.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

// The POSIX host is the program's own: what it allocates, gathering its facts
// included, is counted.
AllocationRun RunOnRealFiles(const RunScenario& scenario, const BlockSizes& blocks,
                             const fs::path& directory, const AllocationFault& fault) {
  EXPECT_EQ("-aAREAS.BBS -bBBS.CTL", scenario.commandTail);
  static char program[] = "tagmix";
  static char areaList[] = "-aAREAS.BBS";
  static char controlFile[] = "-bBBS.CTL";
  static char* argv[] = {program, areaList, controlFile, nullptr};
  return RunOnRealFilesWithAllocationFault(
      scenario, blocks, directory,
      [] { return std::make_unique<PosixHost>(3, argv, std::vector<DriveVariable>{}); }, fault);
}

// The POSIX host allocates while it gathers its facts and resolves paths; a
// lack of memory there must become the same codes, with no handle left open.
TEST(RealFileAllocationSweepTest, EveryAllocationFailingEndsWithItsCodeAndAWholeReport) {
  ScopedTempDir directory;
  const fs::path real = fs::canonical(directory.path());
  for (RunScenario (*scenario)() : {TypicalRunOverOldOutput, LongWordsRun}) {
    SCOPED_TRACE(scenario().name);
    SweepEveryAllocation(scenario(), [&](const AllocationFault& fault) {
      return RunOnRealFiles(scenario(), kSweepBlockSizes[1], real, fault);
    });
  }
}

TEST(PosixHostAllocationTest, BuildingTheHostTakesNoMemory) {
  char program[] = "tagmix";
  char areaList[] = "-aAREAS.BBS";
  char* argv[] = {program, areaList, nullptr};
  AllocationFaults faults;
  { PosixHost host(2, argv); }
  EXPECT_EQ(0u, faults.counted());
}

}  // namespace
}  // namespace tagmix::test
