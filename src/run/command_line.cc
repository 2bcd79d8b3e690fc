#include "run/command_line.h"

#include <algorithm>
#include <utility>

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

// The name that the option at the front of `rest` sets, or null when the
// front is no option.
std::string* OptionName(std::string_view rest, RunOptions& options) {
  if (rest.size() < 2 || rest[0] != '-') return nullptr;
  if (rest[1] == 'A') return &options.areaListPath;
  if (rest[1] == 'B') return &options.controlFilePath;
  return nullptr;
}

// The part at fault of the rest of a tail, the rest beginning at `at`: its
// first word, or, when trimming leaves nothing of it, the control bytes after
// the blanks and tabs in front.
TailPart PartAtFault(std::string_view rest, std::size_t at) {
  std::string_view trimmed = TrimmedLeading(rest);
  if (trimmed.empty()) {
    const std::size_t skipped = std::min(rest.find_first_not_of(kBlanksAndTabs), rest.size());
    return {at + skipped, rest.size() - skipped};
  }
  const std::size_t wordAt = at + rest.size() - trimmed.size();
  return {wordAt, TakeWord(trimmed).size()};
}

// The host's tail as DOS has it before the capitals: cut at the CR or NUL,
// without the blanks in front (a leading tab is part of the tail).
std::string_view TailBeforeCapitals(std::string_view hostTail) {
  std::string_view tail = CutTail(hostTail);
  tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
  return tail;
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
  std::string result(TailBeforeCapitals(hostTail));
  for (char& c : result) c = AsciiCapital(c);
  return result;
}

ParsedTail ParseCommandTail(std::string_view tail) {
  tail = WithoutTrailingBlanks(tail);
  RunOptions options;
  std::string_view rest = tail;
  while (!rest.empty()) {
    // The tail ends in neither a blank nor a tab now, so trimming empties
    // the rest only when it is other control bytes: still an error.
    std::string_view option = TrimmedLeading(rest);
    std::string* name = OptionName(option, options);
    if (name == nullptr) return {std::nullopt, PartAtFault(rest, tail.size() - rest.size())};
    // The name is what follows "-A" or "-B" up to the next blank or tab,
    // trimmed in its turn.
    *name = TrimmedLeading(TakeWord(option).substr(2));
    rest = option;
  }
  if (options.areaListPath.empty()) options.areaListPath = kDefaultAreaListPath;
  if (options.controlFilePath.empty()) options.controlFilePath = kDefaultControlFilePath;
  return {std::move(options), {}};
}

std::string_view TypedPart(std::string_view hostTail, TailPart part) {
  return TailBeforeCapitals(hostTail).substr(part.at, part.size);
}

}  // namespace tagmix
