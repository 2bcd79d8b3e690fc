#pragma once

namespace tagmix::posix {

/// Maps the stack the deepest path of a run needs before anything else takes
/// address space, so that under a limit on the address space (ulimit -v) the
/// stack never has to grow later, when a failed allocation is thrown and
/// reported: a run either has its stack or knows at once that it has not.
/// False when the system refused it.
bool MapStack();

}  // namespace tagmix::posix
