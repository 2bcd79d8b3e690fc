#include "host/windows/file_identity.h"

#include <cstdint>

namespace tagmix::windows {

namespace {

// A system handle closed when it goes, however the scope is left.
struct ClosingHandle {
  explicit ClosingHandle(HANDLE systemHandle) : handle(systemHandle) {}
  ClosingHandle(const ClosingHandle&) = delete;
  ClosingHandle& operator=(const ClosingHandle&) = delete;
  ~ClosingHandle() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  HANDLE handle;
};

// What the system tells of the file or directory at the path, through a
// handle that asks for its attributes alone, which no other program's
// sharing mode refuses; a directory opens only with backup semantics. When
// it tells nothing, its error number goes to `error`, taken at once after
// the call that failed, before closing the handle can set another.
std::optional<BY_HANDLE_FILE_INFORMATION> InformationAt(const std::wstring& path, DWORD& error) {
  ClosingHandle entry{::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (entry.handle == INVALID_HANDLE_VALUE) {
    error = ::GetLastError();
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(entry.handle, &information)) {
    error = ::GetLastError();
    return std::nullopt;
  }
  return information;
}

}  // namespace

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::optional<FileIdentity> PathIdentity(const std::wstring& path) {
  DWORD error = 0;
  std::optional<BY_HANDLE_FILE_INFORMATION> information = InformationAt(path, error);
  if (!information) return std::nullopt;
  return IdentityOf(*information);
}

std::optional<FileIdentity> DirectoryIdentity(const std::wstring& path, DWORD* missingError) {
  DWORD error = 0;
  std::optional<BY_HANDLE_FILE_INFORMATION> information = InformationAt(path, error);
  if (information && (information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    information.reset();
    error = ERROR_DIRECTORY;
  }
  if (!information) {
    if (missingError != nullptr) *missingError = error;
    return std::nullopt;
  }
  return IdentityOf(*information);
}

}  // namespace tagmix::windows
