#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tagmix::testing {

/// How to start a program for an end-to-end test. The one place where the
/// tests start processes; it keeps the system calls out of the tests.
struct ChildOptions {
  std::vector<std::string> arguments;  ///< After the program's name.
  std::string workingDirectory;
  /// Run as this user and group (65534 is "nobody"); needs the superuser.
  std::optional<unsigned> userId;
  /// RLIMIT_FSIZE for the child, with SIGXFSZ ignored, so that a write past
  /// it is refused as the system refuses a write to a full disk.
  std::optional<std::size_t> fileSizeLimit;
  /// Standard output a pipe whose reading end is already closed.
  bool standardOutputClosedPipe = false;
  /// The bytes waiting on standard input, a pipe whose writing end is closed.
  std::string standardInput;
  /// A file opened for reading and writing as standard input, in place of
  /// the pipe (the shell's `0<>file`).
  std::string standardInputFile;
  /// Standard handles (0, 1, 2) the program starts without, as after `>&-`.
  std::vector<int> closedHandles;
  /// Standard output an 80-column terminal (a pseudo-terminal that passes
  /// the bytes unchanged) rather than a pipe; standardOutput is what it got.
  bool standardOutputTerminal = false;
  /// Variables set in the program's environment ("LC_ALL=C.UTF-8"), in
  /// place of any of the same name.
  std::vector<std::string> environment;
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

/// Whether the tests run as the superuser, who may take another user's id.
bool IsSuperuser();

/// A new directory under /tmp that every user may enter and read.
std::string MakeScratchDirectory();

}  // namespace tagmix::testing
