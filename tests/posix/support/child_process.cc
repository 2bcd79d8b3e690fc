#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "posix/support/pipes.h"
#include "posix/support/refused_calls.h"
#include "support/emulator.h"

namespace tagmix::test {

namespace {

// A filter under which openat2 fails with ENOSYS and every other call goes
// ahead. It looks at the call's number alone: the tests run the program
// built for the machine they run on.
bool RefuseOpenat2() {
#ifdef SYS_openat2
  // Where the call is missing already (an older kernel, or qemu-user, which
  // lacks it and cannot install a filter for its guest either), there is
  // nothing to refuse. A size of 0 is refused before the call reads anything.
  if (syscall(SYS_openat2, AT_FDCWD, nullptr, nullptr, 0) == -1 && errno == ENOSYS) return true;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{sizeof filter / sizeof filter[0], filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  return true;  // No such call to refuse.
#endif
}

// In the child after fork: only async-signal-safe calls, and a failure is
// reported through the CLOEXEC pipe, which exec closes when it succeeds.
[[noreturn]] void FailInChild(int report, const char* step) {
  // Saved first, because the calls that follow may change it.
  int error = errno;
  const char* text = strerror(error);
  (void)!write(report, step, strlen(step));
  (void)!write(report, ": ", 2);
  (void)!write(report, text, strlen(text));
  // Leaves without running exit handlers or flushing buffers, both of which are copies of the
  // parent's.
  _exit(127);
}

// The pointers lead into the strings, so the vector must outlive them and must not change
// afterwards. execve finds the end of the list by the null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Everything the options ask of the child but the program it runs.
void PrepareChild(const ChildOptions& options, int input, int output, int error, int report) {
  if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(error, 2) < 0) {
    FailInChild(report, "dup2");
  }
  if (chdir(options.workingDirectory.c_str()) != 0) FailInChild(report, "chdir");
  if (options.fileCreationMask) umask(static_cast<mode_t>(*options.fileCreationMask));
  if (options.withoutNullDevice &&
      (unshare(CLONE_NEWNS) != 0 ||
       mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
       mount("none", "/dev", "tmpfs", 0, nullptr) != 0)) {
    FailInChild(report, "a /dev without the null device");
  }
  // Kept across exec: a program that hangs is ended rather than the suite.
  alarm(options.timeLimitSeconds);
  if (!options.standardInputFile.empty()) {
    int file = open(options.standardInputFile.c_str(), O_RDWR);
    if (file < 0 || dup2(file, 0) < 0) FailInChild(report, "standard input file");
    close(file);
  }
  for (int handle : options.closedHandles) close(handle);
  // The program must cope with these itself; start it with the defaults.
  for (int reset : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU,
                    SIGVTALRM, SIGPROF, SIGTSTP, SIGCONT}) {
    signal(reset, SIG_DFL);
  }
  if (options.ownProcessGroup && setpgid(0, 0) != 0) FailInChild(report, "setpgid");
  if (options.fileSizeLimit) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                 static_cast<rlim_t>(*options.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) FailInChild(report, "setrlimit");
  }
  if (options.userId) {
    gid_t group = static_cast<gid_t>(*options.userId);
    if (setgroups(0, nullptr) != 0) FailInChild(report, "setgroups");
    if (setgid(group) != 0) FailInChild(report, "setgid");
    if (setuid(static_cast<uid_t>(*options.userId)) != 0) FailInChild(report, "setuid");
  }
  // Last, so that nothing above runs short of them.
  if (options.stackLimit) {
    rlimit limit{static_cast<rlim_t>(*options.stackLimit),
                 static_cast<rlim_t>(*options.stackLimit)};
    if (setrlimit(RLIMIT_STACK, &limit) != 0) FailInChild(report, "setrlimit");
  }
  if (options.addressSpaceLimit) {
    rlimit limit{static_cast<rlim_t>(*options.addressSpaceLimit),
                 static_cast<rlim_t>(*options.addressSpaceLimit)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) FailInChild(report, "setrlimit");
  }
  if (options.withoutOpenat2 && !RefuseOpenat2()) FailInChild(report, "seccomp filter");
}

// "NAME=value" entries for the program, made before the fork: the tests' own
// environment without the drive map, then the test's variables.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    std::string_view name = text.substr(0, text.find('='));
    if (name.rfind("TAGMIX_DRIVE_", 0) == 0 || options.environment.count(std::string(name)) != 0) {
      continue;
    }
    entries.emplace_back(text);
  }
  for (const auto& [name, value] : options.environment) entries.push_back(name + "=" + value);
  if (!options.refusedCalls.empty()) {
#ifdef TAGMIX_REFUSED_CALLS_LIBRARY
    entries.push_back(std::string("LD_PRELOAD=") + TAGMIX_REFUSED_CALLS_LIBRARY);
    entries.push_back("TAGMIX_TEST_REFUSE=" + options.refusedCalls);
#else
    throw std::runtime_error("no library to refuse calls: " + WhyCallsCannotBeRefused());
#endif
  }
  return entries;
}

// execve returns only when it fails, so the line after it is reached just then. On success the
// CLOEXEC report pipe closes without a word, which the parent reads as success.
[[noreturn]] void StartChild(const std::string& program, const ChildOptions& options,
                             char* const* argv, char* const* envp, int input, int output, int error,
                             int report) {
  PrepareChild(options, input, output, error, report);
  execve(program.c_str(), argv, envp);
  FailInChild(report, "execve");
}

// A pseudo-terminal of 80 columns whose output processing is off, so that the
// test sees the program's bytes as they were written (no LF to CR LF).
Pipe MakeTerminal() {
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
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
  return {controller, terminal};
}

using ChildStart = std::function<void(int input, int output, int error, int report)>;

// What the child runs to start the program; its arguments and environment
// are made here, before the fork, where allocating is still safe.
ChildStart ProgramStart(const std::string& program, const ChildOptions& options) {
  struct Prepared {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;
  };
  auto prepared = std::make_shared<Prepared>();
  // The built program of a cross build runs under its emulator; every other
  // program is the build machine's own.
  prepared->arguments =
      program == TAGMIX_BINARY ? ProgramCommand(program) : std::vector<std::string>{program};
  prepared->arguments.insert(prepared->arguments.end(), options.arguments.begin(),
                             options.arguments.end());
  prepared->environment = ChildEnvironment(options);
  prepared->argv = Pointers(prepared->arguments);
  prepared->envp = Pointers(prepared->environment);
  return [prepared, &options](int input, int output, int error, int report) {
    StartChild(prepared->arguments.front(), options, prepared->argv.data(), prepared->envp.data(),
               input, output, error, report);
  };
}

// The forked copy of this process runs the body instead of a program. The
// report pipe closes once the setup is done, as an exec would close it, so
// that the parent goes on to read the output.
[[noreturn]] void RunBody(const std::function<std::string()>& body, const ChildOptions& options,
                          int input, int output, int error, int report) {
  PrepareChild(options, input, output, error, report);
  close(report);
  int status = 0;
  try {
    std::string text = body();
    // A pipe may take only part of a long text, so the rest is offered again. Failed output ends
    // with 126, which sets it apart from the 1 for an exception in the body.
    std::size_t written = 0;
    while (written < text.size()) {
      ssize_t got = write(1, text.data() + written, text.size() - written);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) _exit(126);
      written += static_cast<std::size_t>(got);
    }
  } catch (...) {
    status = 1;
  }
  // No exit handlers: they belong to the parent's test run.
  _exit(status);
}

}  // namespace

StartedChild::StartedChild(const std::string& program, const ChildOptions& options)
    : StartedChild(options, ProgramStart(program, options)) {}

// Opens the channels, fills the input, forks, and returns only when the child's setup is over.
StartedChild::StartedChild(const ChildOptions& options, const ChildStart& start) {
  Pipe input = MakePipe();
  Pipe output = options.standardOutputTerminal ? MakeTerminal() : MakePipe();
  Pipe report = MakePipe();
  // An array that can be written to, since mkostemp puts the chosen name in place of the Xs.
  char errorName[] = "/tmp/tagmix-stderr-XXXXXX";
  error_ = mkostemp(errorName, O_CLOEXEC);
  if (error_ < 0) throw std::runtime_error("mkostemp failed");
  // The file loses its name at once and lives on through its handle, so nothing is left behind. A
  // file, unlike a pipe, cannot fill up and block the child while the parent reads only the
  // output.
  unlink(errorName);

  // The bytes wait in the pipe; a pipe holds far more than a test gives it.
  if (!options.standardInput.empty() &&
      write(input.write, options.standardInput.data(), options.standardInput.size()) !=
          static_cast<ssize_t>(options.standardInput.size())) {
    throw std::runtime_error("could not fill standard input");
  }
  // Unless the test keeps it open, the program meets the end of its input after the given bytes.
  if (!options.standardInputHeldOpen) CloseEnd(input.write);
  // With no reader left, the program's writes to its output fail as on a broken pipe.
  if (options.standardOutputClosedPipe) CloseEnd(output.read);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    start(input.read, output.write, error_, report.write);
    _exit(127);
  }
  // The parent's copies have to go before it reads, or neither the report nor the output would
  // ever end.
  CloseEnd(output.write);
  CloseEnd(report.write);
  // Blocks until the child execs, closes the report itself, or exits with a message. Empty means
  // that the setup succeeded.
  setupFailure_ = ReadToEnd(report.read);
  CloseEnd(report.read);
  // The parent keeps the reading end of the input as well, for Finish to see what the program left
  // there.
  inputRead_ = input.read;
  inputWrite_ = input.write;
  output_ = output.read;
}

// A child already collected has `pid_` at -1 and needs nothing. Otherwise it is killed first, so
// that Finish does not wait for a program that would run on.
StartedChild::~StartedChild() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // A destructor must not throw: a failure to collect the killed program goes
  // unreported.
  try {
    Finish();
  } catch (const std::exception&) {
  }
}

// Hands over the last input, closes it so that the program meets its end, and gathers the results.
// Call it once: it gives up the handles and the process.
ChildResult StartedChild::Finish(const std::string& input) {
  if (inputWrite_ >= 0 && !input.empty() &&
      write(inputWrite_, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("could not hand over standard input");
  }
  CloseEnd(inputWrite_);
  ChildResult result;
  result.setupFailure = setupFailure_;
  // Read before waiting: a program blocked on a full pipe would never exit, and waitpid would
  // never return.
  if (output_ >= 0) result.standardOutput = ReadToEnd(output_);
  CloseEnd(output_);

  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  // The number may be given to another process from here on, so neither Signal nor the destructor
  // may use it.
  pid_ = -1;
  result.exited = WIFEXITED(status);
  // A child ended by SIGKILL gives `exited` false, `exitStatus` -1 and `signal` 9.
  result.exitStatus = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // What the program never took: of ten bytes given and four read, six are found here.
  result.unreadInput = ReadToEnd(inputRead_);
  CloseEnd(inputRead_);
  // Parent and child share one file position, which stands behind the child's last write.
  lseek(error_, 0, SEEK_SET);
  result.standardError = ReadToEnd(error_);
  CloseEnd(error_);
  return result;
}

void StartedChild::Signal(int signal) {
  // The check matters: kill with -1 would signal every process this user may reach.
  if (pid_ > 0) kill(pid_, signal);
}

bool StartedChild::WaitUntilStopped(unsigned seconds) {
  for (unsigned tries = 0; tries < seconds * 100 && pid_ > 0; ++tries) {
    // WNOWAIT leaves the stop to be reported again; Finish waits for the end.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_ && info.si_code == CLD_STOPPED) {
      return true;
    }
    usleep(10000);
  }
  return false;
}

ChildResult RunChild(const std::string& program, const ChildOptions& options) {
  return StartedChild(program, options).Finish();
}

// The body's text comes back as standard output, and an exception thrown in it as exit status 1.
ChildResult RunInChild(const ChildOptions& options, const std::function<std::string()>& body) {
  return StartedChild(options,
                      [&](int input, int output, int error, int report) {
                        RunBody(body, options, input, output, error, report);
                      })
      .Finish();
}

}  // namespace tagmix::test
