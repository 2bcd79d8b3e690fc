/*
 * Gives run error codes their wording and throws the exception that carries them. A RunError holds
 * just its code; the text is looked up in one table when what() or StandardText is asked for it.
 */
#include "base/run_error.h"

namespace tagmix {

namespace {

struct CodeText {
  ErrorCode code;
  const char* text;
};

// A new ErrorCode needs a row here, or what() reports it as "Unknown error".
constexpr CodeText kStandardTexts[] = {
    {code::kIllegalFunctionCall, "Illegal function call"},
    {code::kOverflow, "Overflow"},
    {code::kOutOfMemory, "Out of memory"},
    {code::kSubscriptOutOfRange, "Subscript out of range"},
    {code::kDivisionByZero, "Division by zero"},
    {code::kTypeMismatch, "Type mismatch"},
    {code::kOutOfStringSpace, "Out of string space"},
    {code::kDeviceTimeout, "Device timeout"},
    {code::kDeviceFault, "Device fault"},
    {code::kOutOfPaper, "Out of paper"},
    {code::kBadFileNameOrNumber, "Bad file name or number"},
    {code::kFileNotFound, "File not found"},
    {code::kBadFileMode, "Bad file mode"},
    {code::kFileAlreadyOpen, "File already open"},
    {code::kDeviceIoError, "Device I/O error"},
    {code::kDiskFull, "Disk full"},
    {code::kInputPastEndOfFile, "Input past end of file"},
    {code::kBadFileName, "Bad file name"},
    {code::kTooManyFiles, "Too many files"},
    {code::kDeviceUnavailable, "Device unavailable"},
    {code::kPermissionDenied, "Permission denied"},
    {code::kDiskNotReady, "Disk not ready"},
    {code::kDiskMediaError, "Disk-media error"},
    {code::kPathFileAccessError, "Path/File access error"},
    {code::kPathNotFound, "Path not found"},
};

}  // namespace

std::string_view StandardText(ErrorCode code) {
  for (const CodeText& entry : kStandardTexts) {
    if (entry.code == code) return entry.text;
  }
  // An empty view, not an exception, marks a code without a row, since what() is noexcept.
  return {};
}

const char* RunError::what() const noexcept {
  std::string_view text = StandardText(code_);
  // data() ends in a null because each view spans a whole string literal, which also outlives the
  // exception: code 61 yields "Disk full".
  return text.empty() ? "Unknown error" : text.data();
}

void RaiseRunError(ErrorCode code) { throw RunError(code); }

}  // namespace tagmix
