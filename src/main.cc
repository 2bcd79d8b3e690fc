#include "run/run.h"

#ifdef _WIN32
#include "host/windows_host.h"

// The host turns off the system's message boxes as it is built, before
// anything is opened, so no failure ever waits for the user.
int main() {
  tagmix::WindowsHost host;
  return tagmix::RunTagmix(host);
}
#else
#include "host/posix_host.h"

// The host ignores SIGPIPE and SIGXFSZ as it is built, before anything is
// written, so a closed pipe or a file-size limit is a refused write.
int main(int argc, char** argv) {
  tagmix::PosixHost host(argc, argv);
  return tagmix::RunTagmix(host);
}
#endif
