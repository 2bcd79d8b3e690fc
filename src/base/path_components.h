#pragma once

#include <string_view>
#include <vector>

namespace tagmix {

/// What separates the components of a DOS path: "\", and "/", which DOS
/// takes alike.
inline constexpr std::string_view kPathSeparators = "\\/";

/// Whether `c` is one of them; for the system's UTF-16 paths too.
template <typename Char>
constexpr bool IsPathSeparator(Char c) {
  return c == Char('\\') || c == Char('/');
}

/// The components of `path` between any of `separators` (a POSIX host path
/// passes "/" alone). A leading, doubled or trailing separator gives an empty
/// component, which names nothing and is passed over.
std::vector<std::string_view> SplitPath(std::string_view path,
                                        std::string_view separators = kPathSeparators);

}  // namespace tagmix
