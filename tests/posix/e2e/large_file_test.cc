// The built program on a control file of 3 GiB (sparse, so it takes no room
// on the disk) in a subdirectory found by its name in any case: the file's
// size does not fit 32 bits, nor do the offsets of the directories' entries
// on ext4 (hashes of 64 bits), and a 32-bit build must read both as a 64-bit
// one does. The file's first line is followed by a Ctrl-Z, which ends it
// before its message section: 62, with the console and the output of the
// same run on the in-memory host, where the file is only those bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "posix/support/scratch_run.h"
#include "support/run_scenarios.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

using LargeFileTest = ScratchRunTest;

TEST_F(LargeFileTest, AControlFileOver2GiBInASubdirectoryReadsAsOnEverySystem) {
  const std::string firstLine = "MESSAGE AREAS\r\n\x1a";
  const RunScenario scenario{
      "large control file",
      {{"C:\\AREAS.BBS", TypicalAreaList()}, {"C:\\BOARDS\\BBS.CTL", firstLine}},
      "-aAREAS.BBS -bBOARDS\\BBS.CTL"};
  WriteWholeFile(InDirectory("AREAS.BBS"), TypicalAreaList());
  const fs::path controlFile = InDirectory("Boards") / "bbs.ctl";
  fs::create_directory(controlFile.parent_path());
  WriteWholeFile(controlFile, firstLine);
  fs::resize_file(controlFile, std::uintmax_t{3} << 30);

  ChildOptions options;
  options.workingDirectory = directory_;
  options.arguments = {"-aAREAS.BBS", "-bBOARDS\\BBS.CTL"};
  const ChildResult run = Start(options);
  const InMemoryRun twin = RunInMemory(scenario);
  EXPECT_EQ(62, twin.status);
  EXPECT_EQ(twin.status, run.exitStatus) << run.standardError;
  EXPECT_EQ(twin.console, run.standardOutput);
  EXPECT_EQ(twin.output, Output());
}

}  // namespace
}  // namespace tagmix::test
