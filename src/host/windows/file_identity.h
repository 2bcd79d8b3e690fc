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

/// The identity of the file or directory at a "\\?\" path; none when it
/// cannot be opened. Nothing takes memory while it is open.
std::optional<FileIdentity> PathIdentity(const std::wstring& path);

/// As PathIdentity, and none for anything that is no directory; then, where
/// `missingError` is given, the system's error number for why
/// (ERROR_DIRECTORY for no directory) is put there.
std::optional<FileIdentity> DirectoryIdentity(const std::wstring& path,
                                              DWORD* missingError = nullptr);

}  // namespace tagmix::windows
