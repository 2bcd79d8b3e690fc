#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/fault_injecting_host.h"

namespace tagmix::test {

/// Whether an operation works on a file the run reads or on the file it writes.
enum class FileRole { kInput, kOutput };

/// The faults a host operation of that kind can meet on a disk file: the
/// refusals the system can give for it, and every kind of critical error.
std::vector<Fault> FaultsOperationCanMeet(HostOp op);

/// The RunError code a run must report when that operation meets the fault,
/// worked out from the rules of the reader, the writer and the critical-error
/// table, independently of the program's own table.
std::int16_t ExpectedCode(HostOp op, FileRole role, Fault fault);

/// The one line the error trap prints for a code, CR LF included.
std::string TrapLine(std::int16_t code);

/// Whether `console` is `before`, then the general report for `code`: CR LF,
/// the standard text, a location naming the program on the same line, CR LF.
/// Explains the mismatch in `why` when it is not.
bool IsGeneralReport(std::string_view console, std::string_view before, std::int16_t code,
                     std::string& why);

}  // namespace tagmix::test
