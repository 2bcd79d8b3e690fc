#pragma once

#include "host/console_host.h"
#include "host/file_host.h"
#include "host/host_facts.h"

namespace tagmix {

/// Everything tagmix asks of the operating system, in DOS terms: the console,
/// the drives and files, and the facts of the run. The rest of the program
/// never calls the system itself, and each unit takes only the part it
/// touches: the console verbs, the file verbs, or the facts.
class Host : public ConsoleHost, public FileHost {
 public:
  /// The facts of this run; the same at every call. The run asks for them
  /// first of all, once its start-up check has taken the memory reserve
  /// (base/memory_reserve.h), and a host gathers whatever takes memory then,
  /// not when it is built: before the reserve a failed allocation could not
  /// even be thrown. A lack of memory while gathering raises RunError 7
  /// through WithMemory (base/out_of_memory.h), at the first call only; the
  /// run takes it as its start-up check's "Out of memory".
  virtual const HostFacts& Facts() const = 0;
};

}  // namespace tagmix
