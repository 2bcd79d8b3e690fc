#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

// The bundled example, run by the built program on real files, must give the
// committed console output and new control file byte for byte. The inputs are
// copied next to the run so that the names in the reports do not depend on
// where the source tree lies.
TEST(ExampleEndToEndTest, BundledExampleGivesTheCommittedOutput) {
  const fs::path examples = fs::path(TAGMIX_SOURCE_DIR) / "examples";
  ScopedTempDir temp;
  const fs::path work = temp.path() / "work";
  fs::create_directory(work);
  fs::copy_file(examples / "AREAS.BBS", work / "areas.bbs");
  fs::copy_file(examples / "BBS.CTL", work / "bbs.ctl");

  ChildOptions options;
  options.workingDirectory = work.string();
  options.arguments = {"-aareas.bbs", "-bbbs.ctl"};
  const ChildResult run = RunChild(TAGMIX_BINARY, options);
  ASSERT_EQ("", run.setupFailure);
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;

  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(ReadWholeFile(examples / "expected" / "console.out"), run.standardOutput);
  EXPECT_EQ(ReadWholeFile(examples / "expected" / "NEW.CTL"), ReadWholeFile(work / "$BBS$.CTL"));
  EXPECT_EQ(ReadWholeFile(examples / "AREAS.BBS"), ReadWholeFile(work / "areas.bbs"));
  EXPECT_EQ(ReadWholeFile(examples / "BBS.CTL"), ReadWholeFile(work / "bbs.ctl"));
}

}  // namespace
}  // namespace tagmix::test
