#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/child_process.h"
#include "support/console_text.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(TAGMIX_SOURCE_DIR) / "examples";

// The bundled inputs, copied into a directory of their own so that the names
// in the reports do not depend on where the source tree lies.
fs::path CopyExample(const ScopedTempDir& temp) {
  fs::path work = temp.path() / "work";
  fs::create_directory(work);
  fs::copy_file(kExamples / "AREAS.BBS", work / "areas.bbs");
  fs::copy_file(kExamples / "BBS.CTL", work / "bbs.ctl");
  return work;
}

ChildResult RunExample(const fs::path& work) {
  ChildOptions options;
  options.workingDirectory = work.string();
  options.arguments = {"-aareas.bbs", "-bbbs.ctl"};
  return RunChild(TAGMIX_BINARY, options);
}

// The console lines that do not report an added area.
std::string WithoutAdditions(const std::string& console) {
  const std::string added = OnConsole(" - Adding area\n");
  std::istringstream lines(console);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    line += '\n';
    if (!line.ends_with(added)) kept += line;
  }
  return kept;
}

// The bundled example, run by the built program on real files, must give the
// committed console output (kept with the LF line ends of POSIX) and new
// control file byte for byte.
TEST(ExampleEndToEndTest, BundledExampleGivesTheCommittedOutput) {
  ScopedTempDir temp;
  const fs::path work = CopyExample(temp);
  const ChildResult run = RunExample(work);
  ASSERT_EQ("", run.setupFailure);
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;

  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(OnConsole(ReadWholeFile(kExamples / "expected" / "console.out")), run.standardOutput);
  EXPECT_EQ(ReadWholeFile(kExamples / "expected" / "NEW.CTL"), ReadWholeFile(work / "$BBS$.CTL"));
  EXPECT_EQ(ReadWholeFile(kExamples / "AREAS.BBS"), ReadWholeFile(work / "areas.bbs"));
  EXPECT_EQ(ReadWholeFile(kExamples / "BBS.CTL"), ReadWholeFile(work / "bbs.ctl"));
}

// With its output moved into the control file's place, a second run writes
// the same bytes, adds nothing and reports what the first did, less the
// areas that it added.
TEST(ExampleEndToEndTest, ARerunOnItsOwnOutputChangesNothing) {
  ScopedTempDir temp;
  const fs::path work = CopyExample(temp);
  const ChildResult first = RunExample(work);
  ASSERT_EQ("", first.setupFailure);
  ASSERT_TRUE(first.exited && first.exitStatus == 0) << first.standardOutput;
  const std::string output = ReadWholeFile(work / "$BBS$.CTL");
  fs::rename(work / "$BBS$.CTL", work / "bbs.ctl");

  const ChildResult rerun = RunExample(work);
  ASSERT_EQ("", rerun.setupFailure);
  ASSERT_TRUE(rerun.exited) << "ended by signal " << rerun.signal;
  EXPECT_EQ(0, rerun.exitStatus);
  EXPECT_EQ(output, ReadWholeFile(work / "$BBS$.CTL"));
  EXPECT_NE(first.standardOutput, rerun.standardOutput);  // the example adds areas
  EXPECT_EQ(WithoutAdditions(first.standardOutput), rerun.standardOutput);
}

}  // namespace
}  // namespace tagmix::test
