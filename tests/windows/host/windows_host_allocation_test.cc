// The allocation sweep on real files with the Windows host, whose own
// allocations (gathering its facts, building paths, making room for handles)
// count as the program's: a lack of memory there must end the run as
// anywhere else, with no handle left open, neither in the host's table nor
// in the system's. And building the host takes no memory at all, so that
// nothing can fail before the start-up check has taken its reserve.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/windows_host.h"
#include "support/allocation_faults.h"
#include "support/allocation_sweep.h"
#include "support/run_scenarios.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

// The scenario's files, the output among them, that a handle still holds
// once the host has gone: with none left, each opens sharing nothing. (A
// system handle that the host opened and then lost track of is not in its
// table, which the host empties as it goes.)
std::size_t FilesStillOpen(const RunScenario& scenario, const fs::path& directory) {
  std::vector<fs::path> files = {directory / "$BBS$.CTL"};
  for (const auto& [path, bytes] : scenario.files) files.push_back(directory / path.substr(3));
  std::size_t open = 0;
  for (const fs::path& file : files) {
    HANDLE handle = ::CreateFileW(file.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle);
    } else if (::GetLastError() == ERROR_SHARING_VIOLATION) {
      ++open;
    }
  }
  return open;
}

constexpr wchar_t kCommandLine[] = L"tagmix.exe -aAREAS.BBS -bBBS.CTL";

// The Windows host is the program's own: what it allocates, gathering its
// facts included, is counted. The files are on the system's own drive, or on
// a drive of the map.
AllocationRun RunOnRealFiles(const RunScenario& scenario, const BlockSizes& blocks,
                             const fs::path& directory, const std::vector<DriveVariable>& driveMap,
                             const AllocationFault& fault) {
  EXPECT_EQ("-aAREAS.BBS -bBBS.CTL", scenario.commandTail);
  AllocationRun run = RunOnRealFilesWithAllocationFault(
      scenario, blocks, directory,
      [&] { return std::make_unique<WindowsHost>(kCommandLine, driveMap); }, fault);
  run.openHandles += FilesStillOpen(scenario, directory);
  return run;
}

TEST(RealFileAllocationSweepTest, EveryAllocationFailingEndsWithItsCodeAndAWholeReport) {
  ScopedTempDir directory;
  const std::vector<DriveVariable> kDriveMaps[] = {{}, {{'C', directory.path().string()}}};
  for (const std::vector<DriveVariable>& driveMap : kDriveMaps) {
    SCOPED_TRACE(driveMap.empty() ? "the system's drive" : "a mapped drive");
    for (RunScenario (*scenario)() : {TypicalRunOverOldOutput, LongWordsRun}) {
      SCOPED_TRACE(scenario().name);
      SweepEveryAllocation(scenario(), [&](const AllocationFault& fault) {
        return RunOnRealFiles(scenario(), kSweepBlockSizes[1], directory.path(), driveMap, fault);
      });
    }
  }
}

// Neither form takes memory, the drive map moved in; the facts the run
// asks for first are gathered then, from the command line given.
TEST(WindowsHostAllocationTest, BuildingTheHostTakesNoMemory) {
  std::vector<DriveVariable> driveMap = {{'D', "C:\\"}};
  {
    AllocationFaults faults;
    { WindowsHost host; }
    { WindowsHost host(kCommandLine, std::move(driveMap)); }
    EXPECT_EQ(0u, faults.counted());
  }
  WindowsHost host(kCommandLine, {});
  EXPECT_EQ(" -aAREAS.BBS -bBBS.CTL", host.Facts().commandTail);
}

}  // namespace
}  // namespace tagmix::test
