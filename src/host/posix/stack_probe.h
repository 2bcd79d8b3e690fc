#pragma once

namespace tagmix::posix {

/// Maps the stack the deepest path of a run needs, from where the stack
/// stands, before anything else takes address space, so that neither a limit
/// on the stack (ulimit -s) nor one on the address space (ulimit -v) can stop
/// it from growing later, when a failed allocation is thrown and reported: a
/// run either has its stack or knows at once that it has not, and stops with
/// "Out of memory". False when the system refused it.
bool MapStack();

}  // namespace tagmix::posix
