#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/memory_host.h"

namespace tagmix::test {

/// The output every run writes, in the current directory C:\ of MemoryHost.
inline constexpr const char* kOutputPath = "C:\\$BBS$.CTL";

/// A small world for one run: the files on drive C and the command tail.
struct RunScenario {
  const char* name;
  std::map<std::string, std::string> files;
  std::string commandTail;
};

/// The area list of the usual fixture: a first line that is skipped, a
/// comment, two areas the control file carries, a pass-through area and a
/// plain area that it lacks.
std::string TypicalAreaList();
/// A control file with a prologue, a local area, two matched echomail areas,
/// one echo the area list lacks, the section end and a tail.
std::string TypicalControlFile();

/// The typical run: matched, missing and new areas; ends normally.
RunScenario TypicalRun();
/// What the typical run prints after its banner: the count line and the
/// reports of the missing echo and the two added areas.
std::string TypicalRunConsole();
/// The "$BBS$.CTL" the typical run writes.
std::string TypicalRunOutput();
/// As the typical run, with an old, longer "$BBS$.CTL" already there.
RunScenario TypicalRunOverOldOutput();
/// An empty area list: the first read is past the end.
RunScenario EmptyAreaList();
/// A control file that ends inside its message-area section.
RunScenario ControlFileEndsEarly();

/// Words and lines longer than a string keeps in place, so that each takes
/// memory of its own: long paths, tags and node lists, matched and new areas.
RunScenario LongWordsRun();

/// Empties `directory` and writes the scenario's files into it, under the
/// names they have at the root of drive C, for a run on real files.
void WriteScenarioFiles(const RunScenario& scenario, const std::filesystem::path& directory);

/// Puts the scenario's files and command tail on the host.
void Install(MemoryHost& host, const RunScenario& scenario);

}  // namespace tagmix::test
