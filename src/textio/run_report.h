#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "textio/console.h"
#include "textio/failure_note.h"

namespace tagmix {

/// The two file names of a run, as the command line gave them: the names
/// its phases open and its reports show.
struct RunNames {
  const std::string& areaListPath;
  const std::string& controlFilePath;
};

/// The one way the phases of a run report: it knows the run's names, the
/// console and the note of a failure. Each kind of report on the console is
/// one call here, so that what is said about the areas, and whether it is
/// said at all, is decided in this one place; a report is made of items, so
/// that the console's width rule may move a part that does not fit to the
/// next line, but never breaks one. What a phase knows of a failure goes to
/// the note, from which the run's end writes its line on standard error
/// (run/failure_line.h).
class RunReport {
 public:
  /// The names must outlive the report: it keeps them by reference.
  RunReport(Console& console, FailureNote& failure, const std::string& areaListPath,
            const std::string& controlFilePath)
      : console_(console), failure_(failure), names_{areaListPath, controlFilePath} {}
  RunReport(Console&, FailureNote&, std::string&&, const std::string&) = delete;
  RunReport(Console&, FailureNote&, const std::string&, std::string&&) = delete;
  RunReport(Console&, FailureNote&, std::string&&, std::string&&) = delete;

  const RunNames& names() const { return names_; }
  /// The note of a failure, for what a phase knows of one.
  FailureNote& failure() { return failure_; }

  /// "TOTAL ECHOS = " and the count's console text, once the area list is
  /// counted.
  void AreaCount(std::string_view countText);
  /// "Echo <tag> not in <area list>": an echo of the control file that the
  /// area list lacks.
  void EchoMissing(std::string_view tag);
  /// "Echo <tag> not in <control file> - Adding area": an area of the list
  /// that the control file lacks, reported before its block is written.
  void AreaAdded(std::string_view tag);
  /// "Echo <tag> again in <area list> - Not added": an area whose tag an
  /// earlier area of the list already has.
  void TagRepeated(std::string_view tag);

 private:
  /// Every report line goes through here.
  void Report(std::initializer_list<std::string_view> items);

  Console& console_;
  FailureNote& failure_;
  RunNames names_;
};

}  // namespace tagmix
