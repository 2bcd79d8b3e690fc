#pragma once

#include "host/file_host.h"

namespace tagmix::posix {

/// What a refusal of the system (an errno value) means in DOS terms; every
/// refusal of the POSIX host is told by this one table.
Fault FaultForErrno(int error);

/// An open that opened nothing, for that fault.
OpenResult Refused(Fault fault);

}  // namespace tagmix::posix
