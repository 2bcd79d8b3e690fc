#pragma once

#include <string_view>

#include "host/host.h"
#include "textio/failure_note.h"

namespace tagmix {

/// Writes the one line on standard error of a run that ends with a status
/// other than 0, after everything it wrote to the console:
///
///   tagmix: FILE (HOST PATH): line N: STEP: REASON, from line M of LIST (HOST PATH) (status S)
///
/// FILE is the file as the run used it, its full DOS path (a device by its
/// name), or the name as it was given when the name rules refused it; the
/// host path follows when it says more, for LIST too. "line N" is the line
/// at fault (5, 6, 13, 62). The rest is what the failure means where it came
/// (a line too long, an area number too large, a control file without its
/// closing line), or else the step that failed and the system's reason in
/// its own words, or the status's standard text where the system gave none;
/// "from line M of LIST" names the area list's line that a failing line of
/// the new control file came from. Each part is left out where nothing is
/// known of it. Takes no memory.
void WriteFailureLine(int status, const FailureNote& note, Host& host);

/// The same line for a failure known only by what it is: "tagmix: WHAT
/// (status S)", for the start-up checks and the command line.
void WriteFailureLine(int status, std::string_view what, ConsoleHost& host);

}  // namespace tagmix
