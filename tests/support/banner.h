#pragma once

#include <string>

#include "support/console_text.h"

namespace tagmix::test {

/// What every run that gets past the start-up checks prints first.
inline const std::string kBanner = OnConsole(
    "\nTAGMIX v1.20 - echomail area merger for the board control file\n"
    "Reads the area list and the control file, writes $BBS$.CTL\n\n");

}  // namespace tagmix::test
