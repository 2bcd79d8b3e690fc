/*
 * Cuts a path into its non-empty parts, returned as views into the caller's bytes, which must
 * outlive them.
 */
#include "base/path_components.h"

#include <algorithm>

namespace tagmix {

std::vector<std::string_view> SplitPath(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find_first_of(separators, start), path.size());
    // Leading, doubled or trailing separators yield nothing: "/a//b/" split at "/" gives "a" and
    // "b".
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace tagmix
