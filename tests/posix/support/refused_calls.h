#pragma once

#include <string>

namespace tagmix::test {

/// Why ChildOptions::refusedCalls cannot be had in this build (the
/// sanitizers' and the cross builds); empty where it can.
std::string WhyCallsCannotBeRefused();

}  // namespace tagmix::test
