/*
 * Goes by the effective user id, which the kernel's permission checks use.
 */
#include "posix/support/superuser.h"

#include <unistd.h>

namespace tagmix::test {

bool IsSuperuser() { return geteuid() == 0; }

}  // namespace tagmix::test
