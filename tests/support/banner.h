#pragma once

#include <string>

#include "run/banner.h"
#include "support/console_text.h"

namespace tagmix::test {

/// What every run that gets past the start-up checks prints first.
inline const std::string kBanner =
    OnConsole("\n" + std::string(kBannerTitle) + "\n" + std::string(kBannerSubtitle) + "\n\n");

}  // namespace tagmix::test
