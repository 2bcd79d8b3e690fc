#pragma once

#include <cstddef>

#include "base/line_end.h"
#include "host/host.h"
#include "textio/output_file.h"

namespace tagmix {

/// Exit statuses besides the RunError codes that end a trapped run.
namespace exit_status {
inline constexpr int kSuccess = 0;
inline constexpr int kStartupCheckFailed = 1;
inline constexpr int kUsage = 2;
}  // namespace exit_status

/// One whole run of tagmix on the host: start-up checks, banner, command
/// line, area list, merge, end. Returns the exit status: 0 after a normal end,
/// 2 after the usage text, 1 when a start-up check failed, and otherwise the
/// code of the RunError that ended the run, or 7 for a std::bad_alloc that
/// reached the run without one. Nothing escapes it.
int RunTagmix(Host& host);

/// The same run with the block sizes of the line reader and of the output
/// files given, so that tests can make every block a host call of its own,
/// and the line end of the output files, so that they can see every line
/// written follow it.
int RunTagmix(Host& host, std::size_t readBlockSize, std::size_t writeBlockSize,
              LineEnd fileLineEnd = OutputFile::kDefaultLineEnd);

}  // namespace tagmix
