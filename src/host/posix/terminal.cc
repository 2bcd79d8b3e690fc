/*
 * Switches terminals to raw input and back, and answers how wide the display is and whether the
 * locale is UTF-8. A caller derives raw settings with MakeRawInput, records old and raw ones
 * through SaveTerminal, and only then applies them with SetModesRetrying. The fixed table filled
 * there is shared with the two functions for signal handlers, which change terminals but leave its
 * entries in place.
 */
#include "host/posix/terminal.h"

#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstddef>
#include <cstring>

#include "host/posix/interrupted_calls.h"

namespace tagmix::posix {

namespace {

// The settings each terminal had before this process changed them, where a
// signal handler can reach them: a fixed table, no memory from the heap.
struct SavedTerminal {
  volatile sig_atomic_t inUse = 0;
  const void* owner = nullptr;  // The host that changed it.
  int fd = -1;
  termios modes{};  // The settings it had.
  termios raw{};    // The settings this process gave it.
};
constexpr std::size_t kMostSavedTerminals = 8;
SavedTerminal savedTerminals[kMostSavedTerminals];

std::optional<int> ColumnsOf(int fd) {
  winsize size{};
  // A terminal that reports zero columns does not know its size, so AskDisplayWidth goes on to its
  // next source.
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return static_cast<int>(size.ws_col);
}

}  // namespace

void MakeRawInput(termios& modes, bool keepSignalKeys) {
  // With ICRNL off, Enter arrives as CR (13), not LF; with IXON off, Ctrl-S and Ctrl-Q arrive as
  // bytes.
  modes.c_iflag &= ~static_cast<tcflag_t>(PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  if (!keepSignalKeys) modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  // Without ICANON these make a read wait, with no time limit, for at least one byte.
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
}

int SetModesRetrying(int fd, const termios& modes) {
  return RetryingInterrupted([&] { return ::tcsetattr(fd, TCSANOW, &modes); });
}

bool SaveTerminal(const void* owner, int fd, const termios& modes, const termios& raw) {
  for (SavedTerminal& saved : savedTerminals) {
    // The whole table is searched before a free entry is taken: on a second call `modes` may
    // already be raw, and must not replace the original settings.
    if (saved.inUse != 0 && saved.fd == fd && saved.owner == owner) return true;
  }
  for (SavedTerminal& saved : savedTerminals) {
    if (saved.inUse != 0) continue;
    saved.owner = owner;
    saved.fd = fd;
    saved.modes = modes;
    saved.raw = raw;
    // Set after the other fields, since the signal functions pass over an entry while this is 0.
    saved.inUse = 1;
    return true;
  }
  return false;
}

void RestoreTerminals(const void* owner, int fd) {
  for (SavedTerminal& saved : savedTerminals) {
    if (saved.inUse == 0 || saved.owner != owner || (fd >= 0 && saved.fd != fd)) continue;
    saved.inUse = 0;
    SetModesRetrying(saved.fd, saved.modes);
  }
}

void RestoreEveryTerminalFromSignal() {
  for (SavedTerminal& saved : savedTerminals) {
    if (saved.inUse != 0) ::tcsetattr(saved.fd, TCSANOW, &saved.modes);
  }
}

void ReapplyEveryRawModeFromSignal() {
  for (SavedTerminal& saved : savedTerminals) {
    if (saved.inUse != 0) ::tcsetattr(saved.fd, TCSANOW, &saved.raw);
  }
}

int AskDisplayWidth() {
  if (::isatty(STDOUT_FILENO)) {
    if (std::optional<int> columns = ColumnsOf(STDOUT_FILENO)) return *columns;
  }
  int terminal = OpenRetrying("/dev/tty", O_RDONLY);
  if (terminal >= 0) {
    std::optional<int> columns = ColumnsOf(terminal);
    ::close(terminal);
    if (columns) return *columns;
  }
  return 80;
}

bool AskLocaleIsUtf8() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  // Compared before the next setlocale, which may overwrite the string nl_langinfo returned.
  bool utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace tagmix::posix
