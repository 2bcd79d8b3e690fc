#include "run/failure_line.h"

#include <array>

#include "base/run_error.h"
#include "run/run.h"
#include "textio/standard_error_line.h"

namespace tagmix {

namespace {

constexpr std::string_view kProgram = "tagmix: ";
constexpr std::string_view kUsageError =
    "error on the command line; usage: TAGMIX -aAREAS.BBS -bBBS.CTL";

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

}  // namespace

void WriteFailureLine(int status, const FailureNote& note, Host& host) {
  if (status == exit_status::kUsage) {
    WriteFailureLine(status, kUsageError, host);
    return;
  }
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

}  // namespace tagmix
