#pragma once

#include <string_view>

#include "host/file_host.h"

namespace tagmix::posix {

/// The error numbers of the host's own refusals, passed up with a fault as
/// the system's are; the system's own are never negative.
constexpr int kUntrustedLink = -1;
constexpr int kOutputOfAnotherUser = -2;
constexpr int kOutputWithSecondName = -3;
constexpr int kKernelFileInput = -4;

/// The words for one of those numbers; empty for any other.
std::string_view OwnRefusalText(int number);

/// What a refusal of the system (an errno value) means in DOS terms; every
/// refusal of the POSIX host is told by this one table.
Fault FaultForErrno(int error);

}  // namespace tagmix::posix
