#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tagmix::test {

/// The lines of a test file or expected output, each ended by CR LF.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace tagmix::test
