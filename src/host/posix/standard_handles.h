#pragma once

namespace tagmix::posix {

/// Opens the null device, read and write, on each of the standard handles 0,
/// 1 and 2 that is closed, before anything else is opened, so that no file of
/// the run is ever given a standard handle's number (the console's reports
/// would land in that file): the run then sees a redirected console that
/// discards its output. False when a handle stays closed (no /dev/null in a
/// container or a broken /dev): the run must then stop before it opens a
/// file.
bool OpenClosedStandardHandles();

}  // namespace tagmix::posix
