#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "textio/console.h"

namespace tagmix {

/// The two file names of a run, as the command line gave them: the names
/// its phases open and its reports show.
struct RunNames {
  const std::string& areaListPath;
  const std::string& controlFilePath;
};

/// The one way the phases of a run report on the console: it knows the
/// run's names and the console, and each kind of report is one call here, so
/// that what is said about the areas, and whether it is said at all, is
/// decided in this one place. A report is made of items, so that the
/// console's width rule may move a part that does not fit to the next line,
/// but never breaks one.
class RunReport {
 public:
  /// The names must outlive the report: it keeps them by reference.
  RunReport(Console& console, const std::string& areaListPath, const std::string& controlFilePath)
      : console_(console), names_{areaListPath, controlFilePath} {}
  RunReport(Console&, std::string&&, const std::string&) = delete;
  RunReport(Console&, const std::string&, std::string&&) = delete;
  RunReport(Console&, std::string&&, std::string&&) = delete;

  const RunNames& names() const { return names_; }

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
  RunNames names_;
};

}  // namespace tagmix
