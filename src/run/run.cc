#include "run/run.h"

namespace tagmix {

// Placeholder until the run sequence lands: the phases are built room by room.
int RunTagmix(Host&) { return exit_status::kSuccess; }

}  // namespace tagmix
