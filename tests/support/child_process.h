#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tagmix::test {

/// How to start a program for an end-to-end test. The one place where the
/// tests start processes; it keeps the system calls out of the tests.
struct ChildOptions {
  /// After the program's name. On POSIX they are the program's arguments. On
  /// Windows the command line is the quoted program name and the arguments
  /// joined with one blank each, exactly as written: nothing is quoted, so
  /// the command tail the program sees is the one a POSIX run builds. They
  /// pass through the OEM code page, as the program takes them back.
  std::vector<std::string> arguments;
  /// Windows only: the arguments are UTF-8 rather than bytes of the OEM code
  /// page, for characters that code page lacks.
  bool argumentsInUtf8 = false;
  /// On Windows in UTF-8, as are the program's path and the environment.
  std::string workingDirectory;
  /// Variables set for a program that RunChild starts, on top of the tests'
  /// own environment, from which every drive-map variable (TAGMIX_DRIVE_...)
  /// is left out so that the sysop's own map never reaches a test.
  std::map<std::string, std::string> environment;
  /// Run as this user and group (65534 is "nobody"); needs the superuser.
  /// POSIX only, as are the file-size limit, the standard input file, the
  /// closed handles and the terminal: on Windows a child asked for one of
  /// them is not started, and its result has a setupFailure.
  std::optional<unsigned> userId;
  /// RLIMIT_FSIZE for the child, with SIGXFSZ ignored, so that a write past
  /// it is refused as the system refuses a write to a full disk.
  std::optional<std::size_t> fileSizeLimit;
  /// RLIMIT_AS for the program: the most address space it may map, its own
  /// image and libraries included. Not for a sanitizer build, whose shadow
  /// memory alone is far larger.
  std::optional<std::size_t> addressSpaceLimit;
  /// RLIMIT_STACK for the program, as `ulimit -s` sets it.
  std::optional<std::size_t> stackLimit;
  /// Calls the system refuses the program, as a file system of another kind
  /// would: the words of tests/posix/preload/refused_calls.cc ("locks",
  /// "modes", "sync-enosys", "sync-eopnotsupp") through that library,
  /// preloaded. Only where WhyCallsCannotBeRefused()
  /// (posix/support/refused_calls.h) is empty.
  std::string refusedCalls;
  /// The program in a process group of its own, which a stop signal stops
  /// (one in an orphaned group would not be).
  bool ownProcessGroup = false;
  /// Standard output a pipe whose reading end is already closed.
  bool standardOutputClosedPipe = false;
  /// The bytes waiting on standard input, a pipe whose writing end is closed.
  std::string standardInput;
  /// A file opened for reading and writing as standard input, in place of
  /// the pipe (the shell's `0<>file`).
  std::string standardInputFile;
  /// Standard handles (0, 1, 2) the program starts without, as after `>&-`.
  std::vector<int> closedHandles;
  /// The umask the program starts with; the tests' own when none.
  std::optional<unsigned> fileCreationMask;
  /// The program sees a /dev without the null device (an empty file system
  /// mounted over /dev in a mount namespace of its own), as in a bare
  /// container. Needs the superuser.
  bool withoutNullDevice = false;
  /// The system call openat2 fails with ENOSYS for the program, as on a
  /// kernel before it or under an emulator that lacks it (qemu-user): a
  /// seccomp filter installed just before exec. POSIX (Linux) only.
  bool withoutOpenat2 = false;
  /// Standard output an 80-column terminal (a pseudo-terminal that passes
  /// the bytes unchanged) rather than a pipe; standardOutput is what it got.
  bool standardOutputTerminal = false;
  /// Standard input a pipe that stays open until Finish (StartedChild only).
  bool standardInputHeldOpen = false;
  /// Seconds after which the program is ended (by SIGALRM; on Windows by
  /// TerminateProcess), so that a run that hangs fails its test instead of
  /// stopping the suite.
  unsigned timeLimitSeconds = 20;
};

struct ChildResult {
  /// Empty when the program was started; else what went wrong before exec.
  std::string setupFailure;
  bool exited = false;  ///< Ended by exit, not by a signal.
  int exitStatus = -1;
  int signal = 0;
  std::string standardOutput;  ///< What it wrote, unless the pipe was closed.
  std::string standardError;
  /// What was still unread on standard input when it ended.
  std::string unreadInput;
};

/// Runs the program to its end with the options.
ChildResult RunChild(const std::string& program, const ChildOptions& options);

/// POSIX only: runs `body` in a forked copy of this process, under the
/// options (their arguments aside), to its end. What the body returns becomes
/// the child's standard output, and its exit status is 0; a body that throws
/// ends it with status 1. The body's assertions do not reach the test: it
/// reports through the text it returns.
ChildResult RunInChild(const ChildOptions& options, const std::function<std::string()>& body);

/// The program started and still running, for tests that run two at once.
class StartedChild {
 public:
  StartedChild(const std::string& program, const ChildOptions& options);
  /// Ends a program that was never finished.
  ~StartedChild();
  StartedChild(const StartedChild&) = delete;
  StartedChild& operator=(const StartedChild&) = delete;

  /// Sends the signal to the program (POSIX only).
  void Signal(int signal);
  /// Waits up to `seconds` until the program is stopped (POSIX only); false
  /// when it is not.
  bool WaitUntilStopped(unsigned seconds);

  /// Hands the program the rest of its standard input (when it was held
  /// open), closes it, and waits for the program to end.
  ChildResult Finish(const std::string& input = "");

 private:
#ifdef _WIN32
  /// The process, its pipes and the file that takes its standard error.
  struct Process;
  std::unique_ptr<Process> process_;
#else
  friend ChildResult RunInChild(const ChildOptions&, const std::function<std::string()>&);
  /// Forks a child in which `start` runs with its standard input, output
  /// and error and the pipe that reports a failed setup.
  StartedChild(const ChildOptions& options, const std::function<void(int, int, int, int)>& start);

  int pid_ = -1;
  int inputRead_ = -1;
  int inputWrite_ = -1;
  int output_ = -1;
  int error_ = -1;
#endif
  std::string setupFailure_;
};

}  // namespace tagmix::test
