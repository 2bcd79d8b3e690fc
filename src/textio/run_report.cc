#include "textio/run_report.h"

namespace tagmix {

void RunReport::AreaCount(std::string_view countText) { Report({"TOTAL ECHOS = ", countText}); }

void RunReport::EchoMissing(std::string_view tag) {
  Report({"Echo ", tag, " not in ", names_.areaListPath});
}

void RunReport::AreaAdded(std::string_view tag) {
  Report({"Echo ", tag, " not in ", names_.controlFilePath, " - Adding area"});
}

// A tag listed twice would get a second block, and one more on every later
// run, since every area of that tag matches the first entry again.
void RunReport::TagRepeated(std::string_view tag) {
  Report({"Echo ", tag, " again in ", names_.areaListPath, " - Not added"});
}

void RunReport::Report(std::initializer_list<std::string_view> items) { console_.WriteLine(items); }

}  // namespace tagmix
