#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tagmix::test {

/// How to start a program for an end-to-end test. The one place where the
/// tests start processes; it keeps the system calls out of the tests.
struct ChildOptions {
  std::vector<std::string> arguments;  ///< After the program's name.
  std::string workingDirectory;
  /// Variables set for a program that RunChild starts, on top of the tests'
  /// own environment, from which every drive-map variable (TAGMIX_DRIVE_...)
  /// is left out so that the sysop's own map never reaches a test.
  std::map<std::string, std::string> environment;
  /// Run as this user and group (65534 is "nobody"); needs the superuser.
  std::optional<unsigned> userId;
  /// RLIMIT_FSIZE for the child, with SIGXFSZ ignored, so that a write past
  /// it is refused as the system refuses a write to a full disk.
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

/// Runs the program to its end with the options.
ChildResult RunChild(const std::string& program, const ChildOptions& options);

/// Runs `body` in a forked copy of this process, under the options (their
/// arguments aside), to its end. What the body returns becomes the child's
/// standard output, and its exit status is 0; a body that throws ends it with
/// status 1. The body's assertions do not reach the test: it reports through
/// the text it returns.
ChildResult RunInChild(const ChildOptions& options, const std::function<std::string()>& body);

/// Whether the tests run as the superuser, who may take another user's id.
bool IsSuperuser();

/// A new directory under /tmp that every user may enter and read.
std::string MakeScratchDirectory();

}  // namespace tagmix::test
