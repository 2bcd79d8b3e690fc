/*
 * Starts a program in a forked child with prepared standard handles, waits for its end, and
 * returns what it wrote and how it ended. RunChild builds the pipes, arguments and environment
 * before the fork; in the child, StartChild applies the options and calls execve. A separate
 * report pipe carries setup errors back and reads as empty once exec has succeeded. The parent's
 * order of closing and reading matters, since a read to the end finishes only when no writing end
 * is left open.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tagmix::testing {

namespace {

// Any error other than EINTR counts as the end. A pseudo-terminal relies on this: on Linux its
// controller side reports EIO, not a zero read, once the terminal side is closed.
std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// In the child after fork: only async-signal-safe calls, and a failure is
// reported through the CLOEXEC pipe, which exec closes when it succeeds.
[[noreturn]] void FailInChild(int report, const char* step) {
  // Saved first, because the calls below may change errno. The parent receives text such as
  // "chdir: No such file or directory".
  int error = errno;
  const char* text = strerror(error);
  (void)!write(report, step, strlen(step));
  (void)!write(report, ": ", 2);
  (void)!write(report, text, strlen(text));
  // Unlike exit, _exit runs no exit handlers and flushes no stdio buffers, which here are copies
  // of the parent's.
  _exit(127);
}

// The parent's environment with the options' variables in place of any of
// the same name; made before the fork, where allocating is still safe.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& settings) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string_view entry = *variable;
    bool replaced = false;
    for (const std::string& setting : settings) {
      // The names are compared with their "=", so the setting "PATH=/x" replaces "PATH=/bin" but
      // leaves "PATHS=/y" alone.
      replaced = replaced || entry.substr(0, entry.find('=') + 1) ==
                                 std::string_view(setting).substr(0, setting.find('=') + 1);
    }
    if (!replaced) variables.emplace_back(entry);
  }
  variables.insert(variables.end(), settings.begin(), settings.end());
  return variables;
}

// The pointers refer to the strings' own buffers, so the vector must outlive them and stay
// unchanged. The closing null is the end mark that execve needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

[[noreturn]] void StartChild(const std::string& program, const ChildOptions& options,
                             char* const* argv, char* const* envp, int input, int output, int error,
                             int report) {
  // The copies that dup2 makes do not carry CLOEXEC, so they survive exec while the original
  // descriptors close.
  if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(error, 2) < 0) {
    FailInChild(report, "dup2");
  }
  if (chdir(options.workingDirectory.c_str()) != 0) FailInChild(report, "chdir");
  if (!options.standardInputFile.empty()) {
    int file = open(options.standardInputFile.c_str(), O_RDWR);
    if (file < 0 || dup2(file, 0) < 0) FailInChild(report, "standard input file");
    close(file);
  }
  // Comes after the redirections, so a handle listed here stays closed even if it was just set up.
  for (int handle : options.closedHandles) close(handle);
  // The program must cope with these itself; start it with the defaults.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  if (options.fileSizeLimit) {
    // An ignored signal stays ignored across exec, so a write past the limit fails with EFBIG
    // instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                 static_cast<rlim_t>(*options.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) FailInChild(report, "setrlimit");
  }
  // The user is changed last, since without the superuser's rights setgroups and setgid would be
  // refused. The directory and the input file above are therefore opened with the tests' own
  // rights.
  if (options.userId) {
    gid_t group = static_cast<gid_t>(*options.userId);
    if (setgroups(0, nullptr) != 0) FailInChild(report, "setgroups");
    if (setgid(group) != 0) FailInChild(report, "setgid");
    if (setuid(static_cast<uid_t>(*options.userId)) != 0) FailInChild(report, "setuid");
  }
  execve(program.c_str(), argv, envp);
  FailInChild(report, "execve");
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int ends[2];
  // CLOEXEC lets a successful exec close the child's end of the report pipe, which is what ends
  // the parent's wait on it.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  return {ends[0], ends[1]};
}

// Setting the descriptor to -1 makes a second call harmless; RunChild may close the output's
// reading end early and again later.
void CloseEnd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// A pseudo-terminal of 80 columns whose output processing is off, so that the
// test sees the program's bytes as they were written (no LF to CR LF).
Pipe MakeTerminal() {
  int controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  int terminal = open(ptsname(controller), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios modes;
  if (terminal < 0 || tcgetattr(terminal, &modes) != 0) {
    throw std::runtime_error("cannot open the pseudo-terminal");
  }
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  if (tcsetattr(terminal, TCSANOW, &modes) != 0 || ioctl(terminal, TIOCSWINSZ, &size) != 0) {
    throw std::runtime_error("cannot set up the pseudo-terminal");
  }
  // The controller takes the place of a pipe's reading end and the terminal that of its writing
  // end, so RunChild treats both kinds alike.
  return {controller, terminal};
}

}  // namespace

ChildResult RunChild(const std::string& program, const ChildOptions& options) {
  Pipe input = MakePipe();
  Pipe output = options.standardOutputTerminal ? MakeTerminal() : MakePipe();
  Pipe report = MakePipe();
  char errorName[] = "/tmp/tagmix-stderr-XXXXXX";
  // Standard error goes to a file because the parent reads standard output to its end first; a
  // full error pipe would block the child meanwhile.
  int error = mkostemp(errorName, O_CLOEXEC);
  if (error < 0) throw std::runtime_error("mkostemp failed");
  // The name goes at once, but the file lives on until its last descriptor is closed.
  unlink(errorName);

  // The bytes wait in the pipe; a pipe holds far more than a test gives it.
  if (!options.standardInput.empty() &&
      write(input.write, options.standardInput.data(), options.standardInput.size()) !=
          static_cast<ssize_t>(options.standardInput.size())) {
    throw std::runtime_error("could not fill standard input");
  }
  // Closed before the fork so that no process keeps a writing end; otherwise neither the program
  // nor the final read of unread input would meet an end.
  CloseEnd(input.write);
  if (options.standardOutputClosedPipe) CloseEnd(output.read);

  std::vector<std::string> arguments = options.arguments;
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<std::string> environment = ChildEnvironment(options.environment);
  std::vector<char*> envp = Pointers(environment);

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    StartChild(program, options, argv.data(), envp.data(), input.read, output.write, error,
               report.write);
  }

  // The parent's own copies must go before the reads below, or those reads would never end.
  CloseEnd(output.write);
  CloseEnd(report.write);
  ChildResult result;
  result.setupFailure = ReadToEnd(report.read);
  CloseEnd(report.read);
  if (output.read >= 0) result.standardOutput = ReadToEnd(output.read);
  CloseEnd(output.read);

  int status = 0;
  // Waiting comes after reading: a program that fills the output pipe cannot end until someone
  // empties it.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  result.exited = WIFEXITED(status);
  result.exitStatus = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // The parent kept this reading end open, so bytes that the program never took are still in the
  // pipe.
  result.unreadInput = ReadToEnd(input.read);
  CloseEnd(input.read);
  // Parent and child share one file offset, which stands after the last byte the program wrote.
  lseek(error, 0, SEEK_SET);
  result.standardError = ReadToEnd(error);
  close(error);
  return result;
}

bool IsSuperuser() { return geteuid() == 0; }

std::string MakeScratchDirectory() {
  char name[] = "/tmp/tagmix-e2e-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  // mkdtemp gives access to the owner only; a program run under another user id must be able to
  // enter as well.
  chmod(name, 0755);
  return name;
}

}  // namespace tagmix::testing
