#include "host/posix_host.h"
#include "run/run.h"

// The host ignores SIGPIPE and SIGXFSZ as it is built, before anything is
// written, so a closed pipe or a file-size limit is a refused write.
int main(int argc, char** argv) {
  tagmix::PosixHost host(argc, argv);
  return tagmix::RunTagmix(host);
}
