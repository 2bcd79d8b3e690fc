#pragma once

#include <string>

#include "run/banner.h"

namespace tagmix::test {

/// What every run that gets past the start-up checks prints first.
inline const std::string kBanner =
    "\r\n" + std::string(kBannerTitle) + "\r\n" + std::string(kBannerSubtitle) + "\r\n\r\n";

}  // namespace tagmix::test
