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

}  // namespace

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// The error number is taken at once after the call that failed, before
// closing the handle can set another.
std::optional<FileIdentity> DirectoryIdentity(const std::wstring& path, DWORD* missingError) {
  auto missing = [missingError](DWORD error) -> std::optional<FileIdentity> {
    if (missingError != nullptr) *missingError = error;
    return std::nullopt;
  };
  ClosingHandle directory{::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (directory.handle == INVALID_HANDLE_VALUE) return missing(::GetLastError());
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(directory.handle, &information)) {
    return missing(::GetLastError());
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return missing(ERROR_DIRECTORY);
  }
  return IdentityOf(information);
}

}  // namespace tagmix::windows
