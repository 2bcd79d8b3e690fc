// A library preloaded (LD_PRELOAD) into the built program by the tests, so
// that the system refuses some calls as a file system of another kind would:
// locks refused as on an NFS mount without its lock daemon, modes refused as
// on FAT, syncing refused as on a file system that cannot sync. Which calls
// are refused is named by the variable TAGMIX_TEST_REFUSE, words joined by
// blanks:
//
//   locks            every fcntl lock request fails with ENOLCK
//   locks-held       every request to take a lock fails with EAGAIN, as
//                    when another program holds it
//   modes            fchmod fails with EPERM
//   sync-enosys      fsync and fdatasync fail with ENOSYS
//   sync-eopnotsupp  fsync and fdatasync fail with EOPNOTSUPP
//
// Every other call goes to the system as it would without the library.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool Refuses(const char* word) {
  const char* words = std::getenv("TAGMIX_TEST_REFUSE");
  if (words == nullptr) return false;
  const std::size_t length = std::strlen(word);
  for (const char* at = std::strstr(words, word); at != nullptr; at = std::strstr(at + 1, word)) {
    bool starts = at == words || at[-1] == ' ';
    bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

bool TakesLock(int command) {
  return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK ||
         command == F_OFD_SETLKW;
}

bool IsLockRequest(int command) {
  switch (command) {
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
    case F_OFD_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
      return true;
    default:
      return false;
  }
}

// The call the system would have made, found past this library.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// fcntl's third argument is an int or a pointer; both travel in one register
// or stack slot, so it is passed on as a pointer whichever it is.
int Fcntl(const char* name, int fd, int command, void* argument) {
  if (Refuses("locks") && IsLockRequest(command)) {
    errno = ENOLCK;
    return -1;
  }
  if (Refuses("locks-held") && TakesLock(command)) {
    errno = EAGAIN;
    return -1;
  }
  using Call = int (*)(int, int, ...);
  return Next<Call>(name)(fd, command, argument);
}

int Sync(const char* name, int fd) {
  if (Refuses("sync-enosys")) {
    errno = ENOSYS;
    return -1;
  }
  if (Refuses("sync-eopnotsupp")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  using Call = int (*)(int);
  return Next<Call>(name)(fd);
}

}  // namespace

extern "C" {

int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return Fcntl("fcntl", fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return Fcntl("fcntl64", fd, command, argument);
}

int fchmod(int fd, mode_t mode) noexcept {
  if (Refuses("modes")) {
    errno = EPERM;
    return -1;
  }
  using Call = int (*)(int, mode_t);
  return Next<Call>("fchmod")(fd, mode);
}

int fsync(int fd) { return Sync("fsync", fd); }

int fdatasync(int fd) { return Sync("fdatasync", fd); }

}  // extern "C"
