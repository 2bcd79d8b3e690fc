#pragma once

#include <string>
#include <string_view>

#include "support/text_lines.h"

namespace tagmix::test {

/// The block the merge appends for an area the control file lacks;
/// `scanLines` are whole lines, CR LF included.
inline std::string NewAreaBlock(std::string_view number, std::string_view tag,
                                std::string_view path, std::string_view scanLines,
                                bool passThrough = false) {
  std::string out = "AREA\t" + std::string(number) + "\t" + std::string(tag) + "\r\n%\r\n";
  out += "\tECHOMAIL\t" + std::string(tag) + "\r\n";
  out += Lines({"\tACCESS PRIV\tSysop", "\tEDIT PRIV\tSysop", "\tPEEK PRIV\tSysop"});
  out += "\tPATH\t" + std::string(path) + "\r\n";
  if (passThrough) out += "\tPASSTHROUGH\r\n";
  out += "%\r\n" + std::string(scanLines) + Lines({"%", "END AREA", "%", "%"});
  return out;
}

}  // namespace tagmix::test
