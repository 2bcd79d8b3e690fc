/*
 * Builds the small worlds that runs are tested in, and the console text and output file expected
 * of the typical one. Each scenario pairs files keyed by their full path on drive C with a command
 * tail; Install puts them on a MemoryHost, while WriteScenarioFiles puts the files alone into a
 * real directory. The typical inputs and the two expected texts depend on each other, so a change
 * to one list usually means changing the others.
 */
#include "support/run_scenarios.h"

#include "support/console_text.h"
#include "support/new_area_block.h"
#include "support/scoped_temp_dir.h"
#include "support/text_lines.h"

namespace tagmix::test {

namespace {

// The names are relative, so they meet the scenarios' "C:\" keys only while the current directory
// is the root of drive C.
const char* const kTail = "-aAREAS.BBS -bBBS.CTL";

}  // namespace

// FOO has five nodes because a SCAN line of the expected output holds four: the fifth shows the
// wrap to a second line. The "#" marks the pass-through area.
std::string TypicalAreaList() {
  return Lines({
      "Areas of the test system; this line is skipped",
      "C:\\MAIL\\FOO FOO 1:2/3 1:2/4 1:2/5 1:2/6 1:2/7",
      "; a comment",
      "C:\\MAIL\\BAR BAR 1:2/8",
      "#C:\\MAIL\\PASS PASS.ECHO 1:2/9 1:2/10",
      "C:\\MAIL\\NEW NEW 1:2/11",
  });
}

// FOO and BAR carry old SCAN lines that the run must replace, and GONE one that it must keep. The
// tail after the section end shows that the rest is copied.
std::string TypicalControlFile() {
  return Lines({
      "; board control file",
      "MESSAGE AREAS",
      "AREA 1 Local",
      "\tPATH C:\\MSG\\LOCAL",
      "END AREA",
      "AREA 12 Foo",
      "\tECHOMAIL FOO",
      "\tPATH C:\\MSG\\FOO",
      "\tSCAN 1:1/1",
      "\tSCAN 1:1/2",
      "END AREA",
      "AREA 23 Gone",
      "\tECHOMAIL GONE",
      "\tSCAN 1:1/1",
      "END AREA",
      "AREA 30 Bar",
      "\tECHOMAIL BAR",
      "\tPATH C:\\MSG\\BAR",
      "\tSCAN 1:1/9",
      "END AREA",
      "END MESSAGE SECTION",
      "; tail line",
  });
}

RunScenario TypicalRun() {
  return {"typical run",
          {{"C:\\AREAS.BBS", TypicalAreaList()}, {"C:\\BBS.CTL", TypicalControlFile()}},
          kTail};
}

std::string TypicalRunConsole() {
  // The four echos are FOO, BAR, PASS.ECHO and NEW; the skipped first line and the comment do not
  // count.
  return ConsoleLines({"TOTAL ECHOS =  4 ", "Echo GONE not in AREAS.BBS",
                       "Echo PASS.ECHO not in BBS.CTL - Adding area",
                       "Echo NEW not in BBS.CTL - Adding area"});
}

std::string TypicalRunOutput() {
  // FOO's two old SCAN lines give way to 1:2/3 to 1:2/6 on one line and 1:2/7 on the next. The new
  // areas stand before the section end, in area-list order, numbered 0050 and 0051; just PASS.ECHO
  // gets the PASSTHROUGH line.
  return Lines({"; board control file",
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
}

RunScenario TypicalRunOverOldOutput() {
  RunScenario scenario = TypicalRun();
  scenario.name = "typical run over an old output";
  std::string old;
  // 100 lines of 31 bytes make 3100, more than the new output, so a run that does not cut the old
  // file leaves a visible remainder.
  for (int i = 0; i < 100; ++i) old += "an old line of an earlier run\r\n";
  scenario.files[kOutputPath] = old;
  return scenario;
}

RunScenario EmptyAreaList() {
  return {"empty area list", {{"C:\\AREAS.BBS", ""}, {"C:\\BBS.CTL", TypicalControlFile()}}, kTail};
}

RunScenario ControlFileEndsEarly() {
  // There is no "END MESSAGE SECTION", so the input runs out while BAR, PASS.ECHO and NEW are
  // still without an area.
  std::string control = Lines({
      "; board control file",
      "MESSAGE AREAS",
      "AREA 5 Foo",
      "\tECHOMAIL FOO",
      "\tSCAN 1:1/1",
      "END AREA",
  });
  return {"control file ends early",
          {{"C:\\AREAS.BBS", TypicalAreaList()}, {"C:\\BBS.CTL", control}},
          kTail};
}

RunScenario LongWordsRun() {
  // Five nodes again, so that a SCAN line fills up and a second one is begun.
  const std::string nodes = "1:234/5678.9 1:234/5679.10 1:234/5680.11 1:234/5681.12 2:345/678";
  return {
      "long words",
      {{"C:\\AREAS.BBS", Lines({"Origin line of a system with long names, skipped",
                                "C:\\MAIL\\ECHOES\\LONGNAME LONG.ECHO.NAME.ONE " + nodes,
                                "#C:\\MAIL\\ECHOES\\PASSTHRU LONG.ECHO.PASSING.THROUGH " + nodes,
                                "C:\\MAIL\\ECHOES\\NEWAREA1 LONG.ECHO.NEW.AREA.THREE " + nodes})},
       {"C:\\BBS.CTL",
        Lines({"; a board control file with long lines in its prologue", "MESSAGE AREAS",
               "AREA 1234567 A local area with a long name", "END AREA", "AREA 20 Long echo one",
               "\tECHOMAIL LONG.ECHO.NAME.ONE", "\tSCAN 1:1/1 1:1/2 1:1/3 1:1/4", "END AREA",
               "AREA 30 Gone", "\tECHOMAIL AN.ECHO.THE.LIST.HAS.LOST", "END AREA",
               "END MESSAGE SECTION", "; a tail line that is long enough to need memory"})}},
      "-aAREAS.BBS -bBBS.CTL"};
}

void Install(MemoryHost& host, const RunScenario& scenario) {
  // Adds to what the host holds without clearing it, so a fresh host is needed for a run that sees
  // these files alone.
  for (const auto& [path, bytes] : scenario.files) host.AddFile(path, bytes);
  host.SetCommandTail(scenario.commandTail);
}

void WriteScenarioFiles(const RunScenario& scenario, const std::filesystem::path& directory) {
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(directory)) {
    // Removes the entries and keeps the directory itself, which must exist beforehand and may be
    // the working directory of the run.
    std::filesystem::remove_all(entry.path());
  }
  for (const auto& [path, bytes] : scenario.files) {
    // Drops the three characters "C:\", so "C:\AREAS.BBS" becomes "AREAS.BBS". This suits files at
    // the root; a deeper path would keep its backslashes, which POSIX takes as part of the name.
    WriteWholeFile(directory / path.substr(3), bytes);
  }
}

}  // namespace tagmix::test
