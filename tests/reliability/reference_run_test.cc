// The runs the fault sweep measures everything against, checked in full
// once, so that a sweep against a wrong reference cannot pass.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/memory_host.h"
#include "run/run.h"
#include "support/banner.h"
#include "support/console_text.h"
#include "support/expected_texts.h"
#include "support/run_scenarios.h"
#include "support/text_lines.h"

namespace tagmix::test {
namespace {

// The last console line of both runs below that end with status 62.
const std::string kCatchAll(kUnknownErrorMessage);

struct ReferenceCase {
  const char* name;
  RunScenario scenario;
  int status;
  std::string console;  // after the banner
  // No value means the run must leave no file at the output path; an empty string would instead
  // demand an empty file.
  std::optional<std::string> output;
};

TEST(ReferenceRunTest, SweepScenariosGiveTheirWholeConsoleAndOutput) {
  // The first two cases share these texts, so an old output file must leave no trace in the new
  // one or on the console.
  const std::string typicalOutput = TypicalRunOutput();
  const std::string typicalConsole = TypicalRunConsole();

  const ReferenceCase kReferences[] = {
      {"typical run", TypicalRun(), 0, typicalConsole, typicalOutput},
      {"over an old output", TypicalRunOverOldOutput(), 0, typicalConsole, typicalOutput},
      {"empty area list", EmptyAreaList(), 62, ConsoleLines({kCatchAll}), std::nullopt},
      {"control file ends early", ControlFileEndsEarly(), 62,
       ConsoleLines({"TOTAL ECHOS =  4 ", kCatchAll}),
       Lines({"; board control file", "MESSAGE AREAS", "AREA 5 Foo", "\tECHOMAIL FOO",
              "\tSCAN\t1:2/3\t\t1:2/4\t\t1:2/5\t\t1:2/6", "\tSCAN\t1:2/7", "END AREA"})},
  };
  for (const ReferenceCase& r : kReferences) {
    SCOPED_TRACE(r.name);
    // A new host for each case keeps one run's files and console text from reaching the next.
    MemoryHost host;
    Install(host, r.scenario);
    EXPECT_EQ(r.status, RunTagmix(host));
    EXPECT_EQ(kBanner + r.console, host.console());
    EXPECT_EQ(r.output, host.FileContents(kOutputPath));
    // Checked after the runs that end with 62 too: a failed run must also close what it opened.
    EXPECT_EQ(0u, host.openHandleCount());
  }
}

}  // namespace
}  // namespace tagmix::test
