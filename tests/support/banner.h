#pragma once

#include <string>

namespace tagmix::test {

/// What every run that gets past the start-up checks prints first.
inline const std::string kBanner =
    "\r\nTAGMIX v1.20 - echomail area merger for the board control file\r\n"
    "Reads the area list and the control file, writes $BBS$.CTL\r\n\r\n";

}  // namespace tagmix::test
