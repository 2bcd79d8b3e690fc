#include "run/command_line.h"

#include <algorithm>

#include "base/ascii_case.h"
#include "base/words.h"

namespace tagmix {

namespace {

constexpr std::string_view kDefaultAreaListPath = "AREAS.BBS";
constexpr std::string_view kDefaultControlFilePath = "BBS.CTL";
constexpr std::string_view kBlanksAndTabs = " \t";

// The host's tail up to the CR or NUL that ends it for DOS.
std::string_view CutTail(std::string_view hostTail) {
  return hostTail.substr(0, hostTail.find_first_of(std::string_view("\r\0", 2)));
}

// Without its trailing blanks and tabs: a batch file passes the blank before
// a redirection ("... -bBBS.CTL > NUL"), and a shell may pass a quoted one.
// The DOS parse trimmed that rest to nothing and refused it as a bad option.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(kBlanksAndTabs);
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// Takes the option word off the front of the tail: the name is what follows
// the two characters "-A" or "-B" up to the next blank or tab.
void TakeOptionName(std::string& tail, std::string& name) {
  TakeWord(name, tail);
  name.erase(0, 2);
  TrimLeading(name);
}

}  // namespace

TailRequest RequestOf(std::string_view hostTail) {
  std::string_view tail = WithoutTrailingBlanks(CutTail(hostTail));
  tail.remove_prefix(std::min(tail.find_first_not_of(kBlanksAndTabs), tail.size()));
  for (std::string_view help : {"--HELP", "-?", "/?"}) {
    if (EqualIgnoringAsciiCase(tail, help)) return TailRequest::kHelp;
  }
  if (EqualIgnoringAsciiCase(tail, "--VERSION")) return TailRequest::kVersion;
  return TailRequest::kRun;
}

std::string DosCommandTail(std::string_view hostTail) {
  std::string_view tail = CutTail(hostTail);
  // DOS drops only the blanks in front; a leading tab is part of the tail.
  tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
  std::string result(tail);
  for (char& c : result) c = AsciiCapital(c);
  return result;
}

std::optional<RunOptions> ParseCommandTail(std::string tail) {
  RunOptions options;
  tail.resize(WithoutTrailingBlanks(tail).size());
  while (!tail.empty()) {
    TrimLeading(tail);
    // The tail ends in neither a blank nor a tab now, so trimming empties
    // it only when the rest is other control bytes: still an error.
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
