/*
 * Makes the directory a real run works in and spells host paths the DOS way.
 */
#include "posix/support/scratch_run.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

namespace tagmix::test {

std::string MakeScratchDirectory() {
  char name[] = "/tmp/tagmix-e2e-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  // mkdtemp gives the owner alone access.
  chmod(name, 0755);
  return name;
}

// "/tmp/a/b" becomes "C:\tmp\a\b".
std::string DosPathOf(const std::string& hostPath) {
  std::string dos = "C:" + hostPath;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

}  // namespace tagmix::test
