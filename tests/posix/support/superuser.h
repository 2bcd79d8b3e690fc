#pragma once

namespace tagmix::test {

/// The user and group id of "nobody", the other user the tests run as.
inline constexpr unsigned kNobody = 65534;

/// Whether the tests run as the superuser, who may take another user's id.
bool IsSuperuser();

}  // namespace tagmix::test
