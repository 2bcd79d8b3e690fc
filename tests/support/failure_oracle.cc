/*
 * Works out what a run must do when one of its host operations fails. FaultsOperationCanMeet gives
 * the faults to try on an operation, ExpectedCode turns one of them and the file's role into an
 * error code, and TrapLine or IsGeneralReport ties that code to the console text, taken from
 * expected_texts.h. No state is kept between calls.
 */
#include "support/failure_oracle.h"

#include "support/console_text.h"
#include "support/expected_texts.h"

namespace tagmix::test {

namespace {

// The critical-error table for a disk file: a write-protected medium counts
// as a refused access, a drive that is not ready has a message of its own.
std::int16_t CriticalCodeOnDisk(Fault fault) {
  switch (fault.kind()) {
    case Fault::kWriteProtected:
      return 70;
    case Fault::kUnknownUnit:
      return 68;
    case Fault::kOutOfPaper:
      return 27;
    case Fault::kWriteFault:
      return 25;
    case Fault::kNotReady:
      return 71;
    case Fault::kUnknownMedia:
      return 72;
    // A critical kind without a case above ends up here, so a newly added one counts as 57 until
    // it gets its own case.
    default:
      return 57;
  }
}

bool IsOutputOpen(HostOp op) {
  return op == HostOp::kOpenForWriting || op == HostOp::kCreateNewFile || op == HostOp::kTruncate;
}

std::vector<Fault> RefusalsOf(HostOp op) {
  using F = Fault;
  switch (op) {
    case HostOp::kOpenForReading:
      return {F::kFileNotFound,     F::kPathNotFound,  F::kTooManyOpenFiles, F::kAccessDenied,
              F::kSharingViolation, F::kLockViolation, F::kOtherRefusal};
    case HostOp::kOpenForWriting:
      // "Not found" is how an output that does not exist yet answers; it is
      // no failure, the writer creates the file then.
      return {F::kPathNotFound,     F::kTooManyOpenFiles, F::kAccessDenied,
              F::kSharingViolation, F::kLockViolation,    F::kOtherRefusal};
    case HostOp::kCreateNewFile:
      return {F::kPathNotFound, F::kTooManyOpenFiles, F::kAccessDenied, F::kDirectoryFull,
              F::kOtherRefusal};
    case HostOp::kTruncate:
      return {F::kAccessDenied, F::kSharingViolation, F::kLockViolation};
    case HostOp::kRead:
      return {F::kAccessDenied, F::kSharingViolation, F::kLockViolation, F::kOtherRefusal};
    case HostOp::kWrite:
      return {F::kDiskFull, F::kAccessDenied, F::kSharingViolation, F::kLockViolation,
              F::kOtherRefusal};
    case HostOp::kClose:
      return {F::kAccessDenied, F::kSharingViolation, F::kLockViolation, F::kOtherRefusal};
    case HostOp::kFlush:
      // What fsync reports: no room (a quota, a thin disk), or a refusal.
      return {F::kDiskFull, F::kAccessDenied, F::kOtherRefusal};
    case HostOp::kOpenStandardInput:
    case HostOp::kOpenEmptyInput:
    case HostOp::kSetRawMode:
      return {};
  }
  // The switch has no default, so a compiler can warn about a HostOp left out; such a value would
  // get an empty list here.
  return {};
}

}  // namespace

std::vector<Fault> FaultsOperationCanMeet(HostOp op) {
  std::vector<Fault> faults = RefusalsOf(op);
  // An empty list means that the operation is not made to fail at all, so the critical errors are
  // left out too.
  if (!faults.empty()) {
    faults.insert(faults.end(), kCriticalFaults.begin(), kCriticalFaults.end());
  }
  return faults;
}

std::int16_t ExpectedCode(HostOp op, FileRole role, Fault fault) {
  // These two tests come first because they hold for any operation and role: a sharing violation
  // while opening for reading gives 70, not the 53 that the branch below would return.
  if (IsCriticalFault(fault)) return CriticalCodeOnDisk(fault);
  if (fault == Fault::kSharingViolation || fault == Fault::kLockViolation) return 70;
  if (op == HostOp::kOpenForReading) {
    if (fault == Fault::kPathNotFound) return 76;
    if (fault == Fault::kAccessDenied) return 75;
    return 53;
  }
  if (IsOutputOpen(op)) {
    if (fault == Fault::kPathNotFound) return 76;
    if (fault == Fault::kAccessDenied) return 75;
    // Left over here are too many open files, a full directory and the unnamed refusal.
    return 67;
  }
  // A full disk on the output gives 61; the same fault on an input falls through to 75, like a
  // refused read, write, flush or close.
  if (role == FileRole::kOutput && fault == Fault::kDiskFull) return 61;
  return 75;
}

std::string TrapLine(std::int16_t code) {
  return std::string(ExpectedTrapMessage(code)) + std::string(kConsoleLineEnd);
}

bool IsGeneralReport(std::string_view console, std::string_view before, std::int16_t code,
                     std::string& why) {
  // Without this test an empty text would match whatever follows the line end.
  if (ExpectedStandardText(code).empty()) {
    why = "code " + std::to_string(code) + " has no standard text";
    return false;
  }
  std::string head =
      std::string(before) + std::string(kConsoleLineEnd) + std::string(ExpectedStandardText(code));
  // substr cuts at the console's end, so a short console compares unequal; a match also proves
  // that head.size() is a valid start below.
  if (console.substr(0, head.size()) != head) {
    why = "the console does not begin with what came before, a line end and the standard text";
    return false;
  }
  std::string_view rest = console.substr(head.size());
  // Must precede the subtraction below, which would wrap around on a rest shorter than the line
  // end.
  if (!rest.ends_with(kConsoleLineEnd)) {
    why = "the general report does not end with a line end";
    return false;
  }
  std::string_view location = rest.substr(0, rest.size() - kConsoleLineEnd.size());
  if (location.find_first_of("\r\n") != std::string_view::npos) {
    why = "the general report takes more than one line";
    return false;
  }
  if (location.find("TAGMIX") == std::string_view::npos) {
    why = "the location text does not name TAGMIX";
    return false;
  }
  return true;
}

}  // namespace tagmix::test
