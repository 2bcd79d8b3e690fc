#include "run/failure_line.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/run_error.h"
#include "base/words.h"
#include "run/run.h"
#include "textio/standard_error_line.h"

namespace tagmix {

namespace {

constexpr std::string_view kProgram = "tagmix: ";
constexpr std::string_view kCommandLineError = "error on the command line at ";
constexpr std::string_view kUsageHint = "; usage: TAGMIX -aAREAS.BBS -bBBS.CTL";
// A word of a command line longer than this is shown cut, and no more codes
// than this of the control bytes.
constexpr std::size_t kShownWordBytes = 64;
constexpr std::size_t kShownControlCodes = 8;

std::string_view StepWords(FileStep step) {
  switch (step) {
    case FileStep::kNone:
      return "";
    case FileStep::kOpeningForReading:
      return "opening for reading";
    case FileStep::kOpeningForWriting:
      return "opening for writing";
    case FileStep::kCreating:
      return "creating";
    case FileStep::kCuttingOff:
      return "cutting off";
    case FileStep::kLocking:
      return "locking";
    case FileStep::kNarrowingPermissions:
      return "narrowing its permissions";
    case FileStep::kSwitchingToRawMode:
      return "switching to raw mode";
    case FileStep::kReading:
      return "reading";
    case FileStep::kWriting:
      return "writing";
    case FileStep::kFinalFlush:
      return "the final flush";
    case FileStep::kReadingBack:
      return "reading it back";
    case FileStep::kClosing:
      return "closing";
  }
  return "";
}

void EndWithStatus(StandardErrorLine& line, int status) {
  line.Text(" (status ").Number(status).Text(")").End();
}

// A file's name, and the host path where it says more than the name.
void PutNames(StandardErrorLine& line, std::string_view name, std::string_view hostPath) {
  line.Shown(name);
  if (!hostPath.empty() && hostPath != name) line.Text(" (").HostText(hostPath).Text(")");
}

// What the failure means where it came, else the step and the system's
// reason, else the step and the code's standard text.
void PutCause(StandardErrorLine& line, const FailureNote& note, int status, Host& host) {
  const ErrorCode code = static_cast<ErrorCode>(status);
  if (std::string_view what = note.WhatFor(code); !what.empty()) {
    line.Text(what);
    return;
  }
  if (std::string_view step = StepWords(note.step()); !step.empty()) line.Text(step).Text(": ");
  std::array<char, 512> words;
  std::string_view reason = host.SystemErrorText(note.systemError(), words);
  if (!reason.empty()) {
    line.HostText(reason);
  } else {
    line.Text(StandardText(code));
  }
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The codes of control bytes, the blanks and tabs among them left out.
void PutControlCodes(StandardErrorLine& line, std::string_view bytes) {
  const auto count = static_cast<std::size_t>(
      std::count_if(bytes.begin(), bytes.end(), [](char c) { return !IsBlankOrTab(c); }));
  line.Text(count == 1 ? "control byte" : "control bytes");
  std::size_t shown = 0;
  for (char c : bytes) {
    if (IsBlankOrTab(c)) continue;
    if (shown == kShownControlCodes) {
      line.Text(" ...");
      return;
    }
    line.Text(" ").Number(static_cast<unsigned char>(c));
    ++shown;
  }
}

// The word at fault in quotes, cut where it is long; or, where trimming
// leaves nothing of the part (a word never begins with a byte of code 32 or
// less), the codes of its control bytes.
void PutTailFault(StandardErrorLine& line, std::string_view fault) {
  if (TrimmedLeading(fault).empty()) {
    PutControlCodes(line, fault);
    return;
  }
  line.Text("\"").Shown(fault.substr(0, kShownWordBytes));
  line.Text(fault.size() > kShownWordBytes ? "...\"" : "\"");
}

}  // namespace

void WriteFailureLine(int status, const FailureNote& note, Host& host) {
  StandardErrorLine line(host);
  line.Text(kProgram);
  if (!note.empty()) {
    PutNames(line, note.name(), note.hostPath());
    line.Text(": ");
  }
  if (note.line() > 0) line.Text("line ").Number(note.line()).Text(": ");
  PutCause(line, note, status, host);
  if (note.sourceLine() > 0) {
    line.Text(", from line ").Number(note.sourceLine()).Text(" of ");
    PutNames(line, note.sourceName(), note.sourceHostPath());
  }
  EndWithStatus(line, status);
}

void WriteFailureLine(int status, std::string_view what, ConsoleHost& host) {
  StandardErrorLine line(host);
  line.Text(kProgram).Text(what);
  EndWithStatus(line, status);
}

void WriteUsageLine(std::string_view tailFault, ConsoleHost& host) {
  StandardErrorLine line(host);
  line.Text(kProgram).Text(kCommandLineError);
  PutTailFault(line, tailFault);
  line.Text(kUsageHint);
  EndWithStatus(line, exit_status::kUsage);
}

}  // namespace tagmix
