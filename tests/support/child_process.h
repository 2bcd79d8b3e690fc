#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagmix::testing {

/// How to start a program for an end-to-end test. The one place where the
/// tests start processes; it keeps the system calls out of the tests.
struct ChildOptions {
  /// After the program's name. On POSIX they are the program's arguments. On
  /// Windows the command line is the quoted program name and the arguments
  /// joined with one blank each, exactly as written: nothing is quoted, so
  /// the command tail the program sees is the one a POSIX run builds.
  std::vector<std::string> arguments;
  std::string workingDirectory;
  /// Variables set for the program on top of the tests' own environment,
  /// from which every drive-map variable (TAGMIX_DRIVE_...) is left out so
  /// that the sysop's own map never reaches a test.
  std::map<std::string, std::string> environment;
  /// Run as this user and group (65534 is "nobody"); needs the superuser.
  /// POSIX only.
  std::optional<unsigned> userId;
  /// RLIMIT_FSIZE for the child, with SIGXFSZ ignored, so that a write past
  /// it is refused as the system refuses a write to a full disk. POSIX only.
  std::optional<std::size_t> fileSizeLimit;
  /// Standard output a pipe whose reading end is already closed.
  bool standardOutputClosedPipe = false;
  /// The bytes waiting on standard input, a pipe whose writing end is closed.
  std::string standardInput;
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

/// A program started with the options that runs while the test goes on:
/// its standard input stays open, so a program that reads it waits there
/// until the test writes more or finishes it.
class RunningChild {
 public:
  RunningChild(const std::string& program, const ChildOptions& options);
  /// Finishes the child if the test has not.
  ~RunningChild();
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;

  /// Hands more bytes to its standard input.
  void WriteInput(std::string_view bytes);
  /// Closes its standard input and waits for its end.
  ChildResult Finish();

 private:
  struct Process;
  std::unique_ptr<Process> process_;
};

/// Runs the program to its end with the options.
ChildResult RunChild(const std::string& program, const ChildOptions& options);

/// Whether the tests run as the superuser, who may take another user's id.
bool IsSuperuser();

/// A new directory under /tmp that every user may enter and read. POSIX only.
std::string MakeScratchDirectory();

}  // namespace tagmix::testing
