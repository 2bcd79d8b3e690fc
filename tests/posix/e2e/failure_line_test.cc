// The line on standard error of the built program on real files: the file
// as the run used it and the host path it led to, the step, and the
// system's own words for its refusal.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "posix/support/scratch_run.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

using FailureLineEndToEndTest = ScratchRunTest;

enum class Spoilt : std::uint8_t {
  kNothing,
  kReadOnlyOutput,
  kControlFileADirectory,
  kNoControlFile,
  kKernelFileAsAreaList,
  kTooManyAreas
};

TEST_F(FailureLineEndToEndTest, EachFailureNamesTheFileTheStepAndTheSystemsReason) {
  const std::string output = InDirectory("$BBS$.CTL").string();
  const std::string control = InDirectory("BBS.CTL").string();
  const std::string areaList = InDirectory("AREAS.BBS").string();
  // A refusal of the host's own rules gives the rule's words for a reason.
  const std::string kernelFile = "/proc/version";
  struct Case {
    const char* name;
    Spoilt spoilt;
    int status;
    std::string line;  // empty for none
  };
  const Case kCases[] = {
      {"a good run", Spoilt::kNothing, 0, ""},
      {"a read-only output, which binds the superuser too", Spoilt::kReadOnlyOutput, 75,
       "tagmix: " + DosPathOf(output) + " (" + output +
           "): opening for writing: Permission denied (status 75)\n"},
      {"a directory in the control file's place", Spoilt::kControlFileADirectory, 75,
       "tagmix: " + DosPathOf(control) + " (" + control +
           "): opening for reading: Is a directory (status 75)\n"},
      {"no control file", Spoilt::kNoControlFile, 53,
       "tagmix: " + DosPathOf(control) + " (" + control +
           "): opening for reading: No such file or directory (status 53)\n"},
      {"a file of the kernel's as the area list", Spoilt::kKernelFileAsAreaList, 75,
       "tagmix: C:\\PROC\\VERSION (" + kernelFile +
           "): opening for reading: a file of the kernel's procfs or sysfs, which is no input "
           "(status 75)\n"},
      // Found once the list is closed again, it is named as when it was open.
      {"more areas than the table holds", Spoilt::kTooManyAreas, 9,
       "tagmix: " + DosPathOf(areaList) + " (" + areaList +
           "): holds more than 16382 areas (status 9)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(output);
    Place(TypicalRun());
    if (c.spoilt == Spoilt::kTooManyAreas) {
      std::string lines = "origin line\r\n";
      for (int area = 1; area <= 16383; ++area) lines += "D T" + std::to_string(area) + "\r\n";
      WriteWholeFile(areaList, lines);
    } else if (c.spoilt == Spoilt::kReadOnlyOutput) {
      WriteWholeFile(output, "old");
      fs::permissions(output, fs::perms::owner_read | fs::perms::group_read);
    } else if (c.spoilt == Spoilt::kNoControlFile || c.spoilt == Spoilt::kControlFileADirectory) {
      fs::remove(control);
      if (c.spoilt == Spoilt::kControlFileADirectory) fs::create_directory(control);
    }
    ChildOptions options = Options(TypicalRun());
    if (c.spoilt == Spoilt::kKernelFileAsAreaList) options.arguments = {"-a" + kernelFile};
    ChildResult run = Start(options);
    EXPECT_EQ(c.status, run.exitStatus);
    EXPECT_EQ(c.line, run.standardError);
    if (fs::exists(output)) fs::permissions(output, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(control);
  }
}

// A drive whose directory the map names but the system does not have gives
// the system's reason for it on every open there, and the host path that the
// directory named would have led to.
TEST_F(FailureLineEndToEndTest, ADriveWhoseDirectoryIsMissingGivesTheSystemsReason) {
  const std::string missing = InDirectory("missing").string();
  const std::string notAFolder = InDirectory("plain").string();
  WriteWholeFile(notAFolder, "");
  struct Case {
    const char* name;
    std::string directory;
    std::string line;
  };
  const Case kCases[] = {
      {"a missing directory", missing,
       "tagmix: D:\\AREAS.BBS (" + missing +
           "/AREAS.BBS): opening for reading: No such file or directory (status 71)\n"},
      // Taken from the working directory, as an existing one would be.
      {"a missing directory by a relative name", "missing",
       "tagmix: D:\\AREAS.BBS (" + missing +
           "/AREAS.BBS): opening for reading: No such file or directory (status 71)\n"},
      {"a file in the directory's place", notAFolder,
       "tagmix: D:\\AREAS.BBS (" + notAFolder +
           "/AREAS.BBS): opening for reading: Not a directory (status 71)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ChildOptions options = Options(TypicalRun());
    options.arguments = {"-aD:\\AREAS.BBS"};
    options.environment["TAGMIX_DRIVE_D"] = c.directory;
    ChildResult run = Start(options);
    EXPECT_EQ(71, run.exitStatus);
    EXPECT_EQ(c.line, run.standardError);
  }
}

}  // namespace
}  // namespace tagmix::test
