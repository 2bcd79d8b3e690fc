#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tagmix {

/// The two file names of a run.
struct RunOptions {
  std::string areaListPath;
  std::string controlFilePath;
};

/// What a command tail asks for.
enum class TailRequest {
  kRun,      ///< A run on the files the options name (ParseCommandTail).
  kHelp,     ///< The banner and the usage text, then status 0.
  kVersion,  ///< The version and the licence, then status 0.
};

/// What the host's command tail asks for, told without taking memory: the
/// help when the whole tail, cut by the DOS rules and without the blanks and
/// tabs around it, is "--help", "-?" or "/?", the version when it is
/// "--version" (either in any letter case, as the tail is made capitals), and
/// otherwise a run.
TailRequest RequestOf(std::string_view hostTail);

/// The command tail by the DOS rules, from the tail the host gives: cut at the
/// first CR or NUL, blanks (code 32 only) in front removed, "a" to "z" made
/// capitals; nothing else changes.
std::string DosCommandTail(std::string_view hostTail);

/// A stretch of a command tail, by where it begins and its length in bytes.
struct TailPart {
  std::size_t at = 0;
  std::size_t size = 0;
};

/// What the parse of a command tail gives: the options, or none when the
/// command line is in error, and then the part of the tail where the parse
/// stopped: the word that is no option, or, where nothing but control bytes
/// was left, those bytes (without the blanks and tabs in front of them).
struct ParsedTail {
  std::optional<RunOptions> options;
  TailPart fault;
};

/// Parses a command tail (already by the DOS rules) into options, with the
/// defaults "AREAS.BBS" and "BBS.CTL" put into names left empty. Blanks and
/// tabs after the last option are ignored, so a tail of them alone gives the
/// defaults.
ParsedTail ParseCommandTail(std::string_view tail);

/// A part of the DOS command tail as the host's tail has it, in the letter
/// case that was typed: the two differ only in the blanks that DOS drops in
/// front and in the capitals. A view into `hostTail`.
std::string_view TypedPart(std::string_view hostTail, TailPart part);

}  // namespace tagmix
