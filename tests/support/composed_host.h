#pragma once

#include <utility>

#include "host/forwarding_host.h"
#include "host/host.h"

namespace tagmix::test {

/// A host put together from the parts of others: the console of one, the
/// drives and files of another, and facts of its own. A test runs on real
/// files this way while it keeps the console in memory.
class ComposedHost final : public ForwardingHost {
 public:
  /// `console` and `files` must outlive this host.
  ComposedHost(ConsoleHost& console, Host& files, HostFacts facts)
      : ForwardingHost(console, files), facts_(std::move(facts)) {}

  const HostFacts& Facts() const override { return facts_; }

 private:
  HostFacts facts_;
};

}  // namespace tagmix::test
