#pragma once

#include <string_view>

namespace tagmix {

/// The banner's two title lines, which every run past the start-up checks
/// prints first. They are the DOS program's: "v1.20" is the version sysops
/// and their batch files know it by, and it stays as it is when the
/// package's version (the project's, in CMakeLists.txt) moves.
inline constexpr std::string_view kBannerTitle =
    "TAGMIX v1.20 - echomail area merger for the board control file";
inline constexpr std::string_view kBannerSubtitle =
    "Reads the area list and the control file, writes $BBS$.CTL";

}  // namespace tagmix
