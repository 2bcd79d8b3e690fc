/*
 * Sorts Win32 error numbers into the host's fault kinds through one switch and pairs each kind
 * with the number it came from. LastFault feeds the same switch from the thread's last error.
 */
#include "host/windows/refusals.h"

namespace tagmix::windows {

namespace {

// Win32 error numbers below 90 are the DOS extended errors themselves.
Fault::Kind KindForError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return Fault::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return Fault::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return Fault::kTooManyOpenFiles;
    // An existing file counts as access denied here, so CreateNewFile looks at the raw number
    // before it asks for a fault.
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Fault::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
      return Fault::kSharingViolation;
    case ERROR_LOCK_VIOLATION:
      return Fault::kLockViolation;
    case ERROR_CANNOT_MAKE:
      return Fault::kDirectoryFull;
    // CreateNewFile turns this kind into kDirectoryFull, so a number added here also changes what
    // a failed creation reports.
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return Fault::kDiskFull;
    case ERROR_WRITE_PROTECT:
      return Fault::kWriteProtected;
    case ERROR_BAD_UNIT:
      return Fault::kUnknownUnit;
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_DEVICE_NOT_CONNECTED:
      return Fault::kNotReady;
    case ERROR_NOT_DOS_DISK:
    case ERROR_UNRECOGNIZED_MEDIA:
      return Fault::kUnknownMedia;
    case ERROR_OUT_OF_PAPER:
      return Fault::kOutOfPaper;
    case ERROR_WRITE_FAULT:
      return Fault::kWriteFault;
    case ERROR_BAD_COMMAND:
    case ERROR_CRC:
    case ERROR_BAD_LENGTH:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_WRONG_DISK:
    case ERROR_IO_DEVICE:
      return Fault::kHardwareError;
    default:
      // A number not listed still reaches the caller inside the fault, only its kind is general.
      return Fault::kOtherRefusal;
  }
}

}  // namespace

// The number is kept beside the kind because several numbers share one kind.
Fault FaultForError(DWORD error) { return Fault(KindForError(error), static_cast<int>(error)); }

// Call it straight after the call that failed, since another system call may replace the thread's
// last error.
Fault LastFault() { return FaultForError(::GetLastError()); }

}  // namespace tagmix::windows
