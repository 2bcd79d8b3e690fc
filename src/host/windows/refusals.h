#pragma once

#include <windows.h>

#include "host/file_host.h"

namespace tagmix::windows {

/// What a refusal of the system (a Win32 error number) means in DOS terms;
/// every refusal of the Windows host is told by this one table.
Fault FaultForError(DWORD error);

/// The fault of the calling thread's last error.
Fault LastFault();

}  // namespace tagmix::windows
