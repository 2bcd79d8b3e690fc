#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "host/file_host.h"

namespace tagmix::windows {

/// The sharing of an open that stands in no other program's way: reading,
/// writing and deleting.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// A file's identity: its volume serial number and file index.
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information);

/// The identity of the directory at a "\\?\" path; none when it cannot be
/// opened or is no directory, and then, where `missingError` is given, the
/// system's error number for why (ERROR_DIRECTORY for no directory) put
/// there. Nothing takes memory while it is open.
std::optional<FileIdentity> DirectoryIdentity(const std::wstring& path,
                                              DWORD* missingError = nullptr);

}  // namespace tagmix::windows
