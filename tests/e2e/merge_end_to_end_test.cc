#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/banner.h"
#include "support/child_process.h"
#include "support/console_text.h"
#include "support/expected_texts.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

const std::string kUnknownError = std::string(kUnknownErrorMessage) + std::string(kConsoleLineEnd);

constexpr const char* kAreaList =
    "origin line\r\n"
    "C:\\MSG\\FOO FOO 1:1/1 1:1/2 1:1/3 1:1/4 1:1/5\r\n"
    "#C:\\MSG\\NEW NEW 2:2/2\r\n";

constexpr const char* kPrologue = "; board\r\nMESSAGE AREAS\r\n";
constexpr const char* kFooArea =
    "AREA 23 Foo\r\n\tECHOMAIL FOO\r\n\tPATH C:\\MSG\\FOO\r\n\tSCAN 9:9/9\r\n\tSCAN 9:9/8\r\n"
    "END AREA\r\n";
constexpr const char* kNewFooArea =
    "AREA 23 Foo\r\n\tECHOMAIL FOO\r\n\tPATH C:\\MSG\\FOO\r\n"
    "\tSCAN\t1:1/1\t\t1:1/2\t\t1:1/3\t\t1:1/4\r\n\tSCAN\t1:1/5\r\nEND AREA\r\n";
constexpr const char* kNewBlock =
    "AREA\t0040\tNEW\r\n%\r\n\tECHOMAIL\tNEW\r\n\tACCESS PRIV\tSysop\r\n\tEDIT PRIV\tSysop\r\n"
    "\tPEEK PRIV\tSysop\r\n\tPATH\tC:\\MSG\\NEW\r\n\tPASSTHROUGH\r\n%\r\n\tSCAN\t2:2/2\r\n%\r\n"
    "END AREA\r\n%\r\n%\r\n";
const std::string kAdded = OnConsole("Echo NEW not in BBS.CTL - Adding area\n");

// The built program, started in `work` with these arguments after its name.
ChildResult RunIn(const fs::path& work, std::vector<std::string> arguments) {
  ChildOptions options;
  options.workingDirectory = work.string();
  options.arguments = std::move(arguments);
  return RunChild(TAGMIX_BINARY, options);
}

struct Case {
  const char* name;
  std::string controlFile;
  int status;
  std::string console;  // after the banner and the count line
  std::string output;   // every case leaves a "$BBS$.CTL"
};

// The built program on real files, run in a directory of its own: the
// control file's bytes, the console, the exit status and "$BBS$.CTL".
TEST(MergeEndToEndTest, RealFiles) {
  const std::string tail = "FILE AREAS\r\nlast\r\n";
  const Case kCases[] = {
      {"whole job", std::string(kPrologue) + kFooArea + "END MESSAGE SECTION\r\n" + tail, 0, kAdded,
       std::string(kPrologue) + kNewFooArea + kNewBlock + "END MESSAGE SECTION\r\n" + tail},
      // Ctrl-Z ends the input and is never copied.
      {"Ctrl-Z at the end",
       std::string(kPrologue) + kFooArea + "END MESSAGE SECTION\r\n" + tail + "\x1a", 0, kAdded,
       std::string(kPrologue) + kNewFooArea + kNewBlock + "END MESSAGE SECTION\r\n" + tail},
      // The section never ends: what was written stays, without new areas.
      {"ends early", std::string(kPrologue) + kFooArea, 62, kUnknownError,
       std::string(kPrologue) + kNewFooArea},
      // A control file written on Unix reads as its DOS form; the output is DOS.
      {"LF line ends",
       "; board\nMESSAGE AREAS\nAREA 23 Foo\n\tECHOMAIL FOO\n\tPATH C:\\MSG\\FOO\n"
       "\tSCAN 9:9/9\nEND AREA\nEND MESSAGE SECTION\n" +
           tail,
       0, kAdded,
       std::string(kPrologue) + kNewFooArea + kNewBlock + "END MESSAGE SECTION\r\n" + tail},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir temp;
    const fs::path work = temp.path() / "work";
    fs::create_directory(work);
    WriteWholeFile(work / "AREAS.BBS", kAreaList);
    WriteWholeFile(work / "BBS.CTL", c.controlFile);

    const ChildResult run = RunIn(work, {});
    ASSERT_EQ("", run.setupFailure);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;

    EXPECT_EQ(c.status, run.exitStatus);
    EXPECT_EQ(kBanner + OnConsole("TOTAL ECHOS =  2 \n") + c.console, run.standardOutput);
    EXPECT_TRUE(fs::exists(work / "$BBS$.CTL"));
    EXPECT_EQ(c.output, ReadWholeFile(work / "$BBS$.CTL"));
    EXPECT_EQ(c.controlFile, ReadWholeFile(work / "BBS.CTL"));
  }
}

// Failures that must leave the file system as it was: no "$BBS$.CTL" is
// made, and a control file named as the output is not touched.
TEST(MergeEndToEndTest, RefusedRunsChangeNothing) {
  enum class Existing { kPlainFile, kReadOnlyFile, kLinkToControlFile, kHardLinkToControlFile };
  struct Refusal {
    const char* name;
    const char* arguments;
    Existing existing;  // what stands under the name "$BBS$.CTL" before the run
    int status;
    std::string message;
  };
  const Refusal kRefusals[] = {
      {"missing control file", "-bnone.ctl", Existing::kPlainFile, 53,
       std::string(kFileOrPathNotFoundMessage) + std::string(kConsoleLineEnd)},
      {"control file is the output", "-b$BBS$.CTL", Existing::kPlainFile, 55, kUnknownError},
      // The area list is closed when the output is opened, but it was read.
      {"area list is the output", "-a$BBS$.CTL", Existing::kPlainFile, 55, kUnknownError},
#ifndef _WIN32
      // Windows programs get no symbolic links without special rights.
      {"output is a link to the control file", "", Existing::kLinkToControlFile, 55, kUnknownError},
#endif
      {"output is a hard link to the control file", "", Existing::kHardLinkToControlFile, 55,
       kUnknownError},
      // Refused even to root, as a read-only file is on DOS.
      {"read-only output", "", Existing::kReadOnlyFile, 75, kUnknownError},
  };
  const std::string controlFile = std::string(kPrologue) + "END MESSAGE SECTION\r\n";
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    ScopedTempDir temp;
    const fs::path work = temp.path() / "work";
    const fs::path output = work / "$BBS$.CTL";
    fs::create_directory(work);
    WriteWholeFile(work / "AREAS.BBS", kAreaList);
    WriteWholeFile(work / "BBS.CTL", controlFile);
    if (r.existing == Existing::kLinkToControlFile) {
      fs::create_symlink("BBS.CTL", output);
    } else if (r.existing == Existing::kHardLinkToControlFile) {
      fs::create_hard_link(work / "BBS.CTL", output);
    } else {
      WriteWholeFile(output, kAreaList);
    }
    if (r.existing == Existing::kReadOnlyFile) {
      fs::permissions(output,
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    const std::string before = ReadWholeFile(output);

    const ChildResult run = RunIn(work, {r.arguments});
    ASSERT_EQ("", run.setupFailure);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;

    EXPECT_EQ(r.status, run.exitStatus);
    EXPECT_EQ(kBanner + OnConsole("TOTAL ECHOS =  2 \n") + r.message, run.standardOutput);
    EXPECT_EQ(before, ReadWholeFile(output));
    EXPECT_EQ(controlFile, ReadWholeFile(work / "BBS.CTL"));
    EXPECT_EQ(kAreaList, ReadWholeFile(work / "AREAS.BBS"));
  }
}

}  // namespace
}  // namespace tagmix::test
