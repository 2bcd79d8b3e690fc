// The allocation sweep on real files with the POSIX host, whose own
// allocations (gathering its facts, resolving paths) count as the program's:
// a lack of memory there must end the run as anywhere else, with no handle
// left open. And building the host takes no memory at all, so that nothing
// can fail before the start-up check has taken its reserve.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/memory_host.h"
#include "host/posix_host.h"
#include "run/run.h"
#include "support/allocation_faults.h"
#include "support/allocation_sweep.h"
#include "support/allocation_sweep_host.h"
#include "support/run_scenarios.h"
#include "support/scoped_temp_dir.h"
#include "support/scoped_working_directory.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

// The POSIX host is the program's own: what it allocates, gathering its facts
// included, is counted. Only the console stays in memory.
AllocationRun RunOnRealFiles(const RunScenario& scenario, const BlockSizes& blocks,
                             const fs::path& directory, const AllocationFault& fault) {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    fs::remove_all(entry.path());
  }
  for (const auto& [path, bytes] : scenario.files)
    WriteWholeFile(directory / path.substr(3), bytes);
  ScopedWorkingDirectory workingDirectory(directory);
  EXPECT_EQ("-aAREAS.BBS -bBBS.CTL", scenario.commandTail);
  char program[] = "tagmix";
  char areaList[] = "-aAREAS.BBS";
  char controlFile[] = "-bBBS.CTL";
  char* argv[] = {program, areaList, controlFile, nullptr};

  MemoryHost console;
  AllocationRun run;
  {
    PosixHost files(3, argv, {});
    AllocationSweepHost host(console, files, /*filesAreProgram=*/true);
    RunArmed(fault, run, [&] { return RunTagmix(host, blocks.read, blocks.write); });
    run.openHandles = host.openHandles();
  }
  run.console = console.console();
  const fs::path output = directory / "$BBS$.CTL";
  if (fs::exists(output)) run.output = ReadWholeFile(output);
  for (const auto& [path, bytes] : scenario.files) {
    if (path == kOutputPath) continue;
    const fs::path file = directory / path.substr(3);
    run.inputs[path] = fs::exists(file) ? ReadWholeFile(file) : "(gone)";
  }
  return run;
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
