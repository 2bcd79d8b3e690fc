#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace tagmix::test {

namespace {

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
  int error = errno;
  const char* text = strerror(error);
  (void)!write(report, step, strlen(step));
  (void)!write(report, ": ", 2);
  (void)!write(report, text, strlen(text));
  _exit(127);
}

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

[[noreturn]] void StartChild(const std::string& program, const ChildOptions& options,
                             char* const* argv, char* const* envp, int input, int output, int error,
                             int report) {
  PrepareChild(options, input, output, error, report);
  execve(program.c_str(), argv, envp);
  FailInChild(report, "execve");
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  return {ends[0], ends[1]};
}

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
  prepared->arguments = options.arguments;
  prepared->arguments.insert(prepared->arguments.begin(), program);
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

StartedChild::StartedChild(const ChildOptions& options, const ChildStart& start) {
  Pipe input = MakePipe();
  Pipe output = options.standardOutputTerminal ? MakeTerminal() : MakePipe();
  Pipe report = MakePipe();
  char errorName[] = "/tmp/tagmix-stderr-XXXXXX";
  error_ = mkostemp(errorName, O_CLOEXEC);
  if (error_ < 0) throw std::runtime_error("mkostemp failed");
  unlink(errorName);

  // The bytes wait in the pipe; a pipe holds far more than a test gives it.
  if (!options.standardInput.empty() &&
      write(input.write, options.standardInput.data(), options.standardInput.size()) !=
          static_cast<ssize_t>(options.standardInput.size())) {
    throw std::runtime_error("could not fill standard input");
  }
  if (!options.standardInputHeldOpen) CloseEnd(input.write);
  if (options.standardOutputClosedPipe) CloseEnd(output.read);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    start(input.read, output.write, error_, report.write);
    _exit(127);
  }
  CloseEnd(output.write);
  CloseEnd(report.write);
  setupFailure_ = ReadToEnd(report.read);
  CloseEnd(report.read);
  inputRead_ = input.read;
  inputWrite_ = input.write;
  output_ = output.read;
}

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

ChildResult StartedChild::Finish(const std::string& input) {
  if (inputWrite_ >= 0 && !input.empty() &&
      write(inputWrite_, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("could not hand over standard input");
  }
  CloseEnd(inputWrite_);
  ChildResult result;
  result.setupFailure = setupFailure_;
  if (output_ >= 0) result.standardOutput = ReadToEnd(output_);
  CloseEnd(output_);

  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  pid_ = -1;
  result.exited = WIFEXITED(status);
  result.exitStatus = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.unreadInput = ReadToEnd(inputRead_);
  CloseEnd(inputRead_);
  lseek(error_, 0, SEEK_SET);
  result.standardError = ReadToEnd(error_);
  CloseEnd(error_);
  return result;
}

void StartedChild::Signal(int signal) {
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

ChildResult RunInChild(const ChildOptions& options, const std::function<std::string()>& body) {
  return StartedChild(options,
                      [&](int input, int output, int error, int report) {
                        RunBody(body, options, input, output, error, report);
                      })
      .Finish();
}

HeldLock::HeldLock(const std::string& path, Kind kind) {
  Pipe ready = MakePipe();
  Pipe release = MakePipe();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // A classic lock, as other programs take them, held until the test lets go.
    close(ready.read);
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
      bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
      close(fd);
      if (held) return true;
    }
    usleep(10000);
  }
  return false;
}

void MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed: " + path);
}

FifoWriter::FifoWriter(const std::string& path, const std::string& bytes) {
  fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0 || write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot fill the FIFO " + path);
  }
}

bool FifoWriter::CloseWhenRead(unsigned seconds) {
  bool read = false;
  for (unsigned tries = 0; tries < seconds * 100 && !read; ++tries) {
    int waiting = 0;
    read = ioctl(fd_, FIONREAD, &waiting) == 0 && waiting == 0;
    if (!read) usleep(10000);
  }
  CloseEnd(fd_);
  return read;
}

FifoWriter::~FifoWriter() { CloseEnd(fd_); }

LoopDevice AttachLoopDevice(const std::string& image) {
  if (!IsSuperuser()) return {"", "only the superuser attaches loop devices"};
  for (const char* losetup : {"/usr/sbin/losetup", "/sbin/losetup"}) {
    if (access(losetup, X_OK) != 0) continue;
    ChildOptions options;
    options.workingDirectory = "/";
    options.arguments = {"--find", "--show", image};
    ChildResult attached = RunChild(losetup, options);
    std::string device = attached.standardOutput.substr(0, attached.standardOutput.find('\n'));
    if (attached.exited && attached.exitStatus == 0 && device.rfind("/dev/loop", 0) == 0) {
      return {device, ""};
    }
    return {"", "losetup refused: " + attached.standardError};
  }
  return {"", "no losetup"};
}

void DetachLoopDevice(const LoopDevice& loop) {
  if (loop.device.empty()) return;
  for (const char* losetup : {"/usr/sbin/losetup", "/sbin/losetup"}) {
    if (access(losetup, X_OK) != 0) continue;
    ChildOptions options;
    options.workingDirectory = "/";
    options.arguments = {"-d", loop.device};
    RunChild(losetup, options);
    return;
  }
}

PseudoTerminal::PseudoTerminal() {
  controller_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  name_ = ptsname(controller_);
  // Held open, so that the controller never reads the end of a hung-up line.
  terminal_ = open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal_ < 0) throw std::runtime_error("cannot open " + name_);
  fcntl(controller_, F_SETFL, fcntl(controller_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  CloseEnd(terminal_);
  CloseEnd(controller_);
}

std::string PseudoTerminal::Written() {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(controller_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

bool PseudoTerminal::EditsAndEchoes() const {
  termios modes;
  if (tcgetattr(terminal_, &modes) != 0) throw std::runtime_error("tcgetattr failed");
  return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
}

bool PseudoTerminal::WaitForRawMode(unsigned seconds) const {
  for (unsigned tries = 0; tries < seconds * 100; ++tries) {
    if (!EditsAndEchoes()) return true;
    usleep(10000);
  }
  return false;
}

ScratchFileSystem::ScratchFileSystem(const std::string& image, const std::string& mountPoint)
    : mountPoint_(mountPoint) {
  int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ftruncate(fd, 8 << 20) != 0) throw std::runtime_error("cannot make " + image);
  close(fd);
  const char* mkfs = nullptr;
  for (const char* candidate : {"/usr/sbin/mkfs.ext4", "/sbin/mkfs.ext4"}) {
    if (access(candidate, X_OK) == 0) mkfs = candidate;
  }
  if (mkfs == nullptr) {
    whyNot_ = "no mkfs.ext4";
    return;
  }
  ChildOptions options;
  options.workingDirectory = "/";
  options.arguments = {"-q", "-F", image};
  ChildResult made = RunChild(mkfs, options);
  if (!made.exited || made.exitStatus != 0) {
    whyNot_ = "mkfs.ext4 failed: " + made.standardError;
    return;
  }
  loop_ = AttachLoopDevice(image);
  if (loop_.device.empty()) {
    whyNot_ = loop_.whyNot;
    return;
  }
  if (mount(loop_.device.c_str(), mountPoint.c_str(), "ext4", 0, nullptr) != 0) {
    whyNot_ = std::string("mount failed: ") + strerror(errno);
    DetachLoopDevice(loop_);
    loop_ = {};
  }
}

ScratchFileSystem::~ScratchFileSystem() {
  if (!whyNot_.empty()) return;
  umount(mountPoint_.c_str());
  // Detaching starts losetup; one that cannot be started leaves the device
  // attached, which fails no test.
  try {
    DetachLoopDevice(loop_);
  } catch (const std::exception&) {
  }
}

std::string WhyCallsCannotBeRefused() {
#ifdef TAGMIX_REFUSED_CALLS_LIBRARY
  return "";
#else
  return "calls are refused through a preloaded library, which only the native build without "
         "the sanitizers has";
#endif
}

bool IsSuperuser() { return geteuid() == 0; }

std::string MakeScratchDirectory() {
  char name[] = "/tmp/tagmix-e2e-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  chmod(name, 0755);
  return name;
}

}  // namespace tagmix::test
