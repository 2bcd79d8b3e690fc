/*
 * Forks a helper that takes the lock and then blocks in a read, with two pipes keeping the
 * processes in step. One brings back an "L" once the lock is taken; the other carries no bytes,
 * and closing it in the destructor ends the helper and so its lock. WaitForWriteLock needs no
 * helper: it polls the file for a lock.
 */
#include "posix/support/held_lock.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "posix/support/pipes.h"

namespace tagmix::test {

HeldLock::HeldLock(const std::string& path, Kind kind) {
  Pipe ready = MakePipe();
  Pipe release = MakePipe();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // A classic lock, as other programs take them, held until the test lets go.
    close(ready.read);
    // With this copy left open, the read below would never meet the end of the pipe, and the
    // destructor would wait for ever.
    close(release.write);
    int fd = open(path.c_str(), kind == Kind::kWrite ? O_RDWR : O_RDONLY);
    struct flock lock {};
    lock.l_type = kind == Kind::kWrite ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLKW, &lock) != 0) _exit(1);
    (void)!write(ready.write, "L", 1);
    close(ready.write);
    char ignored;
    while (read(release.read, &ignored, 1) > 0) {
    }
    _exit(0);
  }
  CloseEnd(ready.write);
  CloseEnd(release.read);
  release_ = release.write;
  // Returns once the helper's end is closed; a helper that could not lock exits without writing,
  // which gives an empty string.
  bool locked = ReadToEnd(ready.read) == "L";
  CloseEnd(ready.read);
  if (!locked) throw std::runtime_error("the helper could not lock " + path);
}

HeldLock::~HeldLock() {
  CloseEnd(release_);
  int status;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

bool WaitForWriteLock(const std::string& path, unsigned seconds) {
  for (unsigned tries = 0; tries < seconds * 100; ++tries) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      // A read lock conflicts with write locks alone; where nothing conflicts, the kernel sets
      // l_type to F_UNLCK.
      bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
      close(fd);
      if (held) return true;
    }
    usleep(10000);
  }
  return false;
}

}  // namespace tagmix::test
