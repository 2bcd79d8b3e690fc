#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tagmix {

/// The two file names of a run.
struct RunOptions {
  std::string areaListPath;
  std::string controlFilePath;
};

/// The command tail by the DOS rules, from the tail the host gives: cut at the
/// first CR or NUL, blanks (code 32 only) in front removed, "a" to "z" made
/// capitals; nothing else changes.
std::string DosCommandTail(std::string_view hostTail);

/// Parses a command tail (already by the DOS rules) into options, with the
/// defaults "AREAS.BBS" and "BBS.CTL" put into names left empty. None when the
/// command line is in error.
std::optional<RunOptions> ParseCommandTail(std::string tail);

}  // namespace tagmix
