// The built program with the drive map in its environment, on real
// directories: the board's DOS names on mapped drives C: and D:.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/banner.h"
#include "support/child_process.h"
#include "support/emulator.h"
#include "support/expected_texts.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

const std::string kAreaList = "origin line\r\nC:\\MSG\\FOO FOO 1:1/1\r\n";
const std::string kControlFile = "; board\r\nMESSAGE AREAS\r\nEND MESSAGE SECTION\r\n";
const std::string kNewArea =
    "AREA\t0020\tFOO\r\n%\r\n\tECHOMAIL\tFOO\r\n\tACCESS PRIV\tSysop\r\n\tEDIT PRIV\tSysop\r\n"
    "\tPEEK PRIV\tSysop\r\n\tPATH\tC:\\MSG\\FOO\r\n%\r\n\tSCAN\t1:1/1\r\n%\r\nEND "
    "AREA\r\n%\r\n%\r\n";
const std::string kOutput = "; board\r\nMESSAGE AREAS\r\n" + kNewArea + "END MESSAGE SECTION\r\n";
const std::string kCount = "TOTAL ECHOS =  1 \n";

// The setup under the emulator, in a scratch directory T: T/dos is the
// sysop's C: with the board in T/dos/BBS and the mail processor in T/dos/FD,
// T/nodes a second drive, T/link a link to T/dos. T/AREAS.BBS lies above
// every drive's root.
class DriveMapEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dos_ / "BBS");
    fs::create_directories(dos_ / "FD");
    fs::create_directory(dir_ / "nodes");
    WriteWholeFile(dos_ / "FD" / "AREAS.BBS", kAreaList);
    WriteWholeFile(dos_ / "BBS" / "BBS.CTL", kControlFile);
    WriteWholeFile(dir_ / "nodes" / "Areas.Bbs", kAreaList);
    WriteWholeFile(dir_ / "AREAS.BBS", kAreaList);
    fs::create_directory_symlink("dos", dir_ / "link");
  }

  ChildResult Run(const fs::path& working, std::map<std::string, std::string> environment,
                  std::vector<std::string> arguments) {
    ChildOptions options;
    options.workingDirectory = working.string();
    options.environment = std::move(environment);
    options.arguments = std::move(arguments);
    ChildResult run = RunChild(TAGMIX_BINARY, options);
    EXPECT_EQ("", run.setupFailure);
    EXPECT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.standardError;
    return run;
  }

  ScopedTempDir temp_;
  fs::path dir_ = fs::canonical(temp_.path());
  fs::path dos_ = dir_ / "dos";
};

// The line of the old batch file, as the shell runs it: the shell puts the
// home directory in place of the tilde.
TEST_F(DriveMapEndToEndTest, TheBatchFileLineWorksAsItStands) {
  ChildOptions options;
  options.workingDirectory = (dos_ / "BBS").string();
  options.environment = {{"HOME", dir_.string()}};
  // The program, under the emulator where the tests have one.
  options.arguments = {"-c",
                       R"(TAGMIX_DRIVE_C=~/dos "$0" "$@" '-aC:\FD\AREAS.BBS' '-bC:\BBS\BBS.CTL')"};
  for (const std::string& word : ProgramCommand(TAGMIX_BINARY)) options.arguments.push_back(word);
  ChildResult run = RunChild("/bin/sh", options);
  ASSERT_EQ("", run.setupFailure);
  EXPECT_EQ(0, run.exitStatus) << run.standardError;
  EXPECT_EQ(kBanner + kCount + "Echo FOO not in C:\\BBS\\BBS.CTL - Adding area\n",
            run.standardOutput);
  EXPECT_EQ(kOutput, ReadWholeFile(dos_ / "BBS" / "$BBS$.CTL"));
}

TEST_F(DriveMapEndToEndTest, TheBoardsNamesWorkOnTheMappedDrives) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments;
    std::string controlFileName;  // as the report names it
  };
  const std::string dos = dos_.string();
  const std::string nodes = (dir_ / "nodes").string();
  // Above the root of a C: mapped to T/dos; on the host's own C: the
  // working directory's parent is T.
  const std::string ownName = "-a..\\..\\dos\\FD\\AREAS.BBS";
  const std::vector<Case> kCases = {
      {"relative names on C:",
       {{"TAGMIX_DRIVE_C", dos}},
       {"-a..\\fd\\areas.bbs", "-bbbs.ctl"},
       "BBS.CTL"},
      // D: is at its root; the host's file is Areas.Bbs.
      {"D: beside C:",
       {{"TAGMIX_DRIVE_C", dos}, {"TAGMIX_DRIVE_D", nodes}},
       {"-aD:AREAS.BBS", "-bC:\\BBS\\BBS.CTL"},
       "C:\\BBS\\BBS.CTL"},
      // D: holds the working directory; C: is at its root.
      {"nested drives",
       {{"TAGMIX_DRIVE_C", dos}, {"TAGMIX_DRIVE_D", dos + "/BBS"}},
       {"-aC:FD\\AREAS.BBS", "-bD:\\BBS.CTL"},
       "D:\\BBS.CTL"},
      {"C: through a link",
       {{"TAGMIX_DRIVE_C", (dir_ / "link").string()}},
       {"-a..\\FD\\AREAS.BBS"},
       "BBS.CTL"},
      {"a relative directory", {{"TAGMIX_DRIVE_C", ".."}}, {"-a\\FD\\AREAS.BBS"}, "BBS.CTL"},
      // As if unset: C: is the host's own.
      {"an empty value", {{"TAGMIX_DRIVE_C", ""}}, {ownName}, "BBS.CTL"},
      {"a lower-case name is not read", {{"TAGMIX_DRIVE_c", dos}}, {ownName}, "BBS.CTL"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(dos_ / "BBS" / "$BBS$.CTL");
    ChildResult run = Run(dos_ / "BBS", c.environment, c.arguments);
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(kBanner + kCount + "Echo FOO not in " + c.controlFileName + " - Adding area\n",
              run.standardOutput);
    EXPECT_EQ(kOutput, ReadWholeFile(dos_ / "BBS" / "$BBS$.CTL"));
  }
}

TEST_F(DriveMapEndToEndTest, NamesThatLeadNowhereFailWithTheirCode) {
  const std::map<std::string, std::string> environment = {
      {"TAGMIX_DRIVE_C", dos_.string()},
      {"TAGMIX_DRIVE_D", (dir_ / "nodes").string()},
      {"TAGMIX_DRIVE_M", (dir_ / "missing").string()},
      {"TAGMIX_DRIVE_F", (dir_ / "AREAS.BBS").string()},
  };
  struct Case {
    const char* areaList;
    std::int16_t status;
    std::string failure;  // the line on standard error, before " (status N)"
  };
  // A drive whose directory is missing shows where it would have led.
  const std::string missing = (dir_ / "missing").string();
  const std::string plain = (dir_ / "AREAS.BBS").string();
  const Case kCases[] = {
      // T/AREAS.BBS is there, above the roots of C: and D:.
      {"-a..\\AREAS.BBS", 64, "..\\AREAS.BBS: opening for reading: Bad file name"},
      {"-aD:..\\AREAS.BBS", 64, "D:..\\AREAS.BBS: opening for reading: Bad file name"},
      {"-aM:\\AREAS.BBS", 71,
       "M:\\AREAS.BBS (" + missing + "/AREAS.BBS): opening for reading: No such file or directory"},
      {"-aM:AREAS.BBS", 71,
       "M:\\AREAS.BBS (" + missing + "/AREAS.BBS): opening for reading: No such file or directory"},
      // A file for a directory.
      {"-aF:\\AREAS.BBS", 71,
       "F:\\AREAS.BBS (" + plain + "/AREAS.BBS): opening for reading: Not a directory"},
      {"-aM:\\A+B.BBS", 64, "M:\\A+B.BBS: opening for reading: Bad file name"},
      {"-aE:AREAS.BBS", 68, "E:AREAS.BBS: opening for reading: Device unavailable"},
      {"-aE:\\AREAS.BBS", 76, "E:\\AREAS.BBS: opening for reading: Path not found"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.areaList);
    ChildResult run = Run(dos_, environment, {c.areaList});
    EXPECT_EQ(c.status, run.exitStatus);
    EXPECT_EQ(kBanner + std::string(ExpectedTrapMessage(c.status)) + "\n", run.standardOutput);
    EXPECT_EQ("tagmix: " + c.failure + " (status " + std::to_string(c.status) + ")\n",
              run.standardError);
    EXPECT_FALSE(fs::exists(dos_ / "$BBS$.CTL"));
  }
}

TEST_F(DriveMapEndToEndTest, AWorkingDirectoryOutsideAMappedCStopsTheRun) {
  ChildResult run = Run(dir_, {{"TAGMIX_DRIVE_C", dos_.string()}}, {"-aC:\\FD\\AREAS.BBS"});
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ("\nCurrent directory is on no drive\n", run.standardOutput);
  EXPECT_FALSE(fs::exists(dir_ / "$BBS$.CTL"));
}

// The help needs no drive: started there, it is answered all the same.
TEST_F(DriveMapEndToEndTest, TheHelpIsAnsweredOutsideAMappedC) {
  ChildResult run = Run(dir_, {{"TAGMIX_DRIVE_C", dos_.string()}}, {"--help"});
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(kBanner + std::string(kHelpText), run.standardOutput);
}

}  // namespace
}  // namespace tagmix::test
