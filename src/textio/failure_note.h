#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/run_error.h"

namespace tagmix {

/// The step of a file that failed, as the failure line names it.
enum class FileStep : std::uint8_t {
  kNone,
  kOpeningForReading,
  kOpeningForWriting,
  kCreating,
  kCuttingOff,
  kLocking,
  kNarrowingPermissions,
  kSwitchingToRawMode,
  kReading,
  kWriting,
  kFinalFlush,
  kReadingBack,
  kClosing,
};

/// A text of at most `Capacity` bytes kept in place; a longer one is cut.
template <std::size_t Capacity>
class FixedText {
 public:
  void Set(std::string_view text) {
    size_ = std::min(text.size(), Capacity);
    std::copy_n(text.data(), size_, bytes_.data());
  }
  std::string_view view() const { return {bytes_.data(), size_}; }
  bool empty() const { return size_ == 0; }

 private:
  std::array<char, Capacity> bytes_{};
  std::size_t size_ = 0;
};

/// What is known of the failure that ends the run beyond its code, for the
/// one line the run writes to standard error: the file and the step, the
/// system's error number, the line at fault, and what a code means where it
/// is raised. It is filled where the failure is known, just before it is
/// raised (a later failure, while the run ends, fills it anew), and read once
/// by the trap. Only the names of the file that others are made from (the
/// area list) are kept from its opening on, since a failure may have to name
/// it after it is closed. It holds its texts in fixed buffers, or views of
/// the program's own constant texts, so that neither noting nor reading takes
/// memory.
class FailureNote {
 public:
  static constexpr std::size_t kNameBytes = 4096;

  /// The file, by its full DOS path (or the name as it was given, when the
  /// name rules refuse it), and the host path it leads to (empty for none);
  /// what was noted of an earlier file goes.
  void SetFile(std::string_view name, std::string_view hostPath) {
    name_.Set(name);
    hostPath_.Set(hostPath);
    step_ = FileStep::kNone;
    systemError_ = 0;
    line_ = 0;
    sourceLine_ = 0;
    noted_ = true;
  }
  /// The file that the lines of another are made from (the area list), as
  /// SetFile takes a file, noted when it is opened. Kept whatever is noted
  /// later; notes nothing by itself.
  void KeepSourceFile(std::string_view name, std::string_view hostPath) {
    sourceName_.Set(name);
    sourceHostPath_.Set(hostPath);
  }
  /// Notes the kept source file as the file that failed: a failure of its own
  /// once it is closed (its number of areas).
  void SetFileToSource() { SetFile(sourceName_.view(), sourceHostPath_.view()); }
  /// What a failure of that code means from here on, in the program's own
  /// words (a constant text): "ends before its END MESSAGE SECTION line".
  /// The latest for a code counts.
  void SetWhat(ErrorCode code, std::string_view what) {
    for (Meaning& meaning : meanings_) {
      if (meaning.what.empty() || meaning.code == code) {
        meaning = Meaning{code, what};
        return;
      }
    }
  }
  /// What a failure of the code means, as SetWhat gave it; empty for none.
  std::string_view WhatFor(ErrorCode code) const {
    for (const Meaning& meaning : meanings_) {
      if (!meaning.what.empty() && meaning.code == code) return meaning.what;
    }
    return {};
  }
  /// The step of the file that failed, with the system's error number (0
  /// for none).
  void SetStep(FileStep step, int systemError) {
    step_ = step;
    systemError_ = systemError;
  }
  /// The line at fault in the file: the one read last or being read.
  void SetLine(long line) { line_ = line; }
  /// The line of the kept source file that the failing line of this one (the
  /// new control file) was made from.
  void SetSourceLine(long line) { sourceLine_ = line; }

  /// Whether nothing is noted.
  bool empty() const { return !noted_; }
  std::string_view name() const { return name_.view(); }
  std::string_view hostPath() const { return hostPath_.view(); }
  FileStep step() const { return step_; }
  int systemError() const { return systemError_; }
  long line() const { return line_; }
  std::string_view sourceName() const { return sourceName_.view(); }
  std::string_view sourceHostPath() const { return sourceHostPath_.view(); }
  long sourceLine() const { return sourceLine_; }

 private:
  bool noted_ = false;
  FixedText<kNameBytes> name_;
  FixedText<kNameBytes> hostPath_;
  FileStep step_ = FileStep::kNone;
  int systemError_ = 0;
  long line_ = 0;
  FixedText<kNameBytes> sourceName_;
  FixedText<kNameBytes> sourceHostPath_;
  long sourceLine_ = 0;
  struct Meaning {
    ErrorCode code{};
    std::string_view what;
  };
  std::array<Meaning, 8> meanings_{};
};

/// Runs `body` and gives back what it gives, noting where the run stands
/// for a failure that leaves it with nothing noted: `noting(note)` runs only
/// then, as the failure passes, so a failure raised by code that knows
/// nothing of the note (a number rule, a lack of memory) is still told by
/// the place it came through. A note made nearer to the failure is kept.
/// The failure goes on as it was. A try block costs nothing until something
/// is thrown, where asking for the exceptions in flight, as a guard object
/// would on each way in and out, costs a call into the runtime's thread
/// state on every area of the control file.
template <typename Noting, typename Body>
decltype(auto) WithNoteOnFailure(FailureNote& note, Noting noting, Body body) {
  try {
    return body();
  } catch (...) {
    if (note.empty()) noting(note);
    throw;
  }
}

}  // namespace tagmix
