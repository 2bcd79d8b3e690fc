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
/// (status S)", for the start-up checks.
void WriteFailureLine(int status, std::string_view what, ConsoleHost& host);

/// The line of an error on the command line, naming the part of the tail at
/// which the parse stopped, as it was typed:
///
///   tagmix: error on the command line at "-X"; usage: TAGMIX -aAREAS.BBS -bBBS.CTL (status 2)
///
/// The word is shown by the display's rules, its first 64 bytes and "..."
/// when it is longer. Where nothing but control bytes was left, it says
/// "at control byte 26" or "at control bytes 1 26", up to eight codes and
/// " ..." for more. Takes no memory.
void WriteUsageLine(std::string_view tailFault, ConsoleHost& host);

}  // namespace tagmix
