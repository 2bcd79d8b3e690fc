#include "host/windows/command_line.h"

#include <windows.h>

#include <algorithm>

namespace tagmix::windows {

namespace {

// The command line in the OEM code page, each character exactly or not at
// all. The system's default best-fit substitution turns a character that
// the code page lacks into a look-alike ("\u0101" into "a", a full-width
// backslash into a real one), so that a name could reach a file it does not
// spell. Without it such a character becomes "?", a wildcard, which the name
// rules refuse; outside a name it is no option, and the command line is in
// error.
std::string OemBytes(std::wstring_view text) {
  if (text.empty()) return std::string();
  static constexpr char kNoExactForm[] = "?";
  int size = static_cast<int>(text.size());
  int narrow = ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0,
                                     kNoExactForm, nullptr);
  std::string bytes(static_cast<std::size_t>(narrow), '\0');
  ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), size, bytes.data(), narrow,
                        kNoExactForm, nullptr);
  return bytes;
}

std::wstring_view TailOf(std::wstring_view commandLine) {
  std::size_t end = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    end = commandLine.find(L'"', 1);
    end = end == std::wstring_view::npos ? commandLine.size() : end + 1;
  } else {
    end = std::min(commandLine.find_first_of(L" \t"), commandLine.size());
  }
  return commandLine.substr(end);
}

}  // namespace

std::string CommandTailOf(std::wstring_view commandLine) { return OemBytes(TailOf(commandLine)); }

}  // namespace tagmix::windows
