// The command tail on arbitrary bytes: DosCommandTail, RequestOf and
// ParseCommandTail against a reference written from the command-line rules
// alone.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "run/command_line.h"

namespace {

std::string ReferenceTail(std::string_view host) {
  // The length 2 is needed: without it the literal would end at its NUL and the set would hold CR
  // alone. With neither byte present the whole input is kept.
  std::string tail(host.substr(0, host.find_first_of(std::string_view("\r\0", 2))));
  std::size_t first = tail.find_first_not_of(' ');
  tail.erase(0, first == std::string::npos ? tail.size() : first);
  for (char& c : tail) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return tail;
}

// Drops leading bytes up to 32, control bytes included. The unsigned comparison keeps bytes from
// 128 up, which a signed char would make negative.
void Trim(std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && static_cast<unsigned char>(text[at]) <= 32) ++at;
  text.erase(0, at);
}

// Ends at a blank or tab, so other control bytes stay inside the word. The separator is left in
// the text.
std::string Word(std::string& text) {
  std::size_t end = text.find_first_of(" \t");
  if (end == std::string::npos) end = text.size();
  std::string word = text.substr(0, end);
  text.erase(0, end);
  return word;
}

// The options, or the part of the tail at fault: the word where the parse
// stopped, or the control bytes that were all there was, without the blanks
// and tabs in front of them.
struct ReferenceResult {
  std::optional<tagmix::RunOptions> options;
  std::string fault;
};

ReferenceResult ReferenceParse(std::string text) {
  tagmix::RunOptions options;
  while (!text.empty()) {
    // Blanks and tabs alone after the last option end the tail.
    if (text.find_first_not_of(" \t") == std::string::npos) break;
    const std::string rest = text;
    Trim(text);
    std::string* field = nullptr;
    if (text.compare(0, 2, "-A") == 0) field = &options.areaListPath;
    if (text.compare(0, 2, "-B") == 0) field = &options.controlFilePath;
    if (field == nullptr) {
      if (!text.empty()) return {std::nullopt, Word(text)};
      std::string bytes = rest.substr(rest.find_first_not_of(" \t"));
      while (bytes.back() == ' ' || bytes.back() == '\t') bytes.pop_back();
      return {std::nullopt, bytes};
    }
    *field = Word(text).substr(2);
    Trim(*field);
  }
  if (options.areaListPath.empty()) options.areaListPath = "AREAS.BBS";
  if (options.controlFilePath.empty()) options.controlFilePath = "BBS.CTL";
  return {options, ""};
}

// The help and the version are asked for by the whole tail, blanks and tabs
// around it aside.
tagmix::TailRequest ReferenceRequest(std::string tail) {
  while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t')) tail.pop_back();
  while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.erase(0, 1);
  if (tail == "--HELP" || tail == "-?" || tail == "/?") return tagmix::TailRequest::kHelp;
  if (tail == "--VERSION") return tagmix::TailRequest::kVersion;
  return tagmix::TailRequest::kRun;
}

// libFuzzer treats the abort as a crash and reports the input that led to it.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "command tail: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view host(reinterpret_cast<const char*>(data), size);
  std::string tail = tagmix::DosCommandTail(host);
  if (tail != ReferenceTail(host)) Fail("DosCommandTail differs from the reference");
  const tagmix::ParsedTail parsed = tagmix::ParseCommandTail(tail);
  const std::optional<tagmix::RunOptions>& got = parsed.options;
  if (tagmix::RequestOf(host) != ReferenceRequest(tail)) {
    Fail("the help or version request differs from the reference");
  }
  const ReferenceResult reference = ReferenceParse(tail);
  const std::optional<tagmix::RunOptions>& want = reference.options;
  if (got.has_value() != want.has_value()) Fail("accepted and refused tails differ");
  if (!got) {
    const std::string_view typed = tagmix::TypedPart(host, parsed.fault);
    if (std::string_view(tail).substr(parsed.fault.at, parsed.fault.size) != reference.fault) {
      Fail("the part at fault differs from the reference");
    }
    if (tagmix::DosCommandTail(typed) != reference.fault) {
      Fail("the part at fault as typed is not the part at fault");
    }
  }
  if (got &&
      (got->areaListPath != want->areaListPath || got->controlFilePath != want->controlFilePath)) {
    Fail("the file names differ from the reference");
  }
  // Written back as options, the names give themselves again.
  if (got) {
    const std::optional<tagmix::RunOptions> again =
        tagmix::ParseCommandTail("-A" + got->areaListPath + " -B" + got->controlFilePath).options;
    if (!again || again->areaListPath != got->areaListPath ||
        again->controlFilePath != got->controlFilePath) {
      Fail("the parsed names do not parse back to themselves");
    }
  }
  return 0;
}
