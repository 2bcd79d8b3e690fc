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
#include "support/new_area_block.h"
#include "support/run_scenarios.h"
#include "support/text_lines.h"

namespace tagmix::test {
namespace {

const std::string kCatchAll(kUnknownErrorMessage);

struct ReferenceCase {
  const char* name;
  RunScenario scenario;
  int status;
  std::string console;  // after the banner
  std::optional<std::string> output;
};

TEST(ReferenceRunTest, SweepScenariosGiveTheirWholeConsoleAndOutput) {
  const std::string typicalOutput =
      Lines({"; board control file",
             "MESSAGE AREAS",
             "AREA 1 Local",
             "\tPATH C:\\MSG\\LOCAL",
             "END AREA",
             "AREA 12 Foo",
             "\tECHOMAIL FOO",
             "\tPATH C:\\MSG\\FOO",
             "\tSCAN\t1:2/3\t\t1:2/4\t\t1:2/5\t\t1:2/6",
             "\tSCAN\t1:2/7",
             "END AREA",
             "AREA 23 Gone",
             "\tECHOMAIL GONE",
             "\tSCAN 1:1/1",
             "END AREA",
             "AREA 30 Bar",
             "\tECHOMAIL BAR",
             "\tPATH C:\\MSG\\BAR",
             "\tSCAN\t1:2/8",
             "END AREA"}) +
      NewAreaBlock("0050", "PASS.ECHO", "C:\\MAIL\\PASS", Lines({"\tSCAN\t1:2/9\t\t1:2/10"}),
                   true) +
      NewAreaBlock("0051", "NEW", "C:\\MAIL\\NEW", Lines({"\tSCAN\t1:2/11"})) +
      Lines({"END MESSAGE SECTION", "; tail line"});
  const std::string typicalConsole = ConsoleLines(
      {"TOTAL ECHOS =  4 ", "Echo GONE not in AREAS.BBS",
       "Echo PASS.ECHO not in BBS.CTL - Adding area", "Echo NEW not in BBS.CTL - Adding area"});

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
    MemoryHost host;
    Install(host, r.scenario);
    EXPECT_EQ(r.status, RunTagmix(host));
    EXPECT_EQ(kBanner + r.console, host.console());
    EXPECT_EQ(r.output, host.FileContents(kOutputPath));
    EXPECT_EQ(0u, host.openHandleCount());
  }
}

}  // namespace
}  // namespace tagmix::test
