#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tagmix::test {

/// The line end of console text on the system the tests are built for: LF on
/// POSIX, CR LF on Windows, as each system's own tools end their lines.
#ifdef _WIN32
inline constexpr std::string_view kConsoleLineEnd = "\r\n";
#else
inline constexpr std::string_view kConsoleLineEnd = "\n";
#endif

/// Console text written down with an LF for each line end, as the console of
/// the system the tests are built for prints it.
inline std::string OnConsole(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') {
      shown += kConsoleLineEnd;
    } else {
      shown += c;
    }
  }
  return shown;
}

/// Console lines, each ended as the console of the system the tests are
/// built for ends it.
inline std::string ConsoleLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += kConsoleLineEnd;
  }
  return text;
}

}  // namespace tagmix::test
