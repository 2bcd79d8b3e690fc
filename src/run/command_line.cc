#include "run/command_line.h"

#include <algorithm>

#include "base/ascii_case.h"
#include "base/words.h"

namespace tagmix {

namespace {

constexpr std::string_view kDefaultAreaListPath = "AREAS.BBS";
constexpr std::string_view kDefaultControlFilePath = "BBS.CTL";

// Takes the option word off the front of the tail: the name is what follows
// the two characters "-A" or "-B" up to the next blank or tab.
void TakeOptionName(std::string& tail, std::string& name) {
  TakeWord(name, tail);
  name.erase(0, 2);
  TrimLeading(name);
}

}  // namespace

std::string DosCommandTail(std::string_view hostTail) {
  std::string_view tail = hostTail.substr(0, hostTail.find_first_of(std::string_view("\r\0", 2)));
  // DOS drops only the blanks in front; a leading tab is part of the tail.
  tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
  std::string result(tail);
  for (char& c : result) c = AsciiCapital(c);
  return result;
}

std::optional<RunOptions> ParseCommandTail(std::string tail) {
  RunOptions options;
  while (!tail.empty()) {
    TrimLeading(tail);
    // Trimming can leave nothing; an empty rest does not begin with "-"
    // either, so trailing blanks after the last option are an error.
    if (tail.size() < 2 || tail[0] != '-') return std::nullopt;
    if (tail[1] == 'A') {
      TakeOptionName(tail, options.areaListPath);
    } else if (tail[1] == 'B') {
      TakeOptionName(tail, options.controlFilePath);
    } else {
      return std::nullopt;
    }
  }
  if (options.areaListPath.empty()) options.areaListPath = kDefaultAreaListPath;
  if (options.controlFilePath.empty()) options.controlFilePath = kDefaultControlFilePath;
  return options;
}

}  // namespace tagmix
