#pragma once

namespace tagmix::test {

/// Whether the tests run as the superuser, who may take another user's id.
bool IsSuperuser();

}  // namespace tagmix::test
