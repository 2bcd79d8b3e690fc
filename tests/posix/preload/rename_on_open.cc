// Preloaded into the program by a test (LD_PRELOAD): when the program first
// opens an entry named as SWAP_ON_OPEN_NAME says, the entries
// SWAP_ON_OPEN_FIRST and SWAP_ON_OPEN_SECOND change places in one step
// (renameat2 with RENAME_EXCHANGE), and then the open goes ahead. A hostile
// user who swaps a folder for a link over and over hits the moment between a
// check of the path and its open now and then; this hits it every time.

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool swapped = false;

void SwapAtItsName(const char* path) {
  const char* name = std::getenv("SWAP_ON_OPEN_NAME");
  const char* first = std::getenv("SWAP_ON_OPEN_FIRST");
  const char* second = std::getenv("SWAP_ON_OPEN_SECOND");
  if (swapped || path == nullptr || name == nullptr || first == nullptr || second == nullptr) {
    return;
  }
  const char* slash = std::strrchr(path, '/');
  if (std::strcmp(slash == nullptr ? path : slash + 1, name) != 0) return;
  swapped = true;
  ::renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE);
}

// The mode argument is there only when the flags create a file.
mode_t ModeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

using OpenAtCall = int (*)(int, const char*, int, ...);

// open(path) is openat from the working directory.
int OpenAfterSwap(int folder, const char* path, int flags, mode_t mode) {
  SwapAtItsName(path);
  static auto next = reinterpret_cast<OpenAtCall>(::dlsym(RTLD_NEXT, "openat"));
  return next(folder, path, flags, mode);
}

}  // namespace

// The program's calls, as a 64-bit build makes them (open64 and openat64 are
// the same calls under other names, which it does not use).
extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenAfterSwap(AT_FDCWD, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenAfterSwap(folder, path, flags, mode);
}

}  // extern "C"
