#include "textio/full_path.h"

#include <vector>

#include "base/ascii_case.h"
#include "base/path_components.h"
#include "base/run_error.h"

namespace tagmix {

namespace {

// DOS keeps at most 128 characters of a path plus its drive; the name rules
// allow one more.
constexpr std::size_t kMaxFullPathLength = 129;
constexpr std::size_t kMaxBaseLength = 8;

// "C:\" is counted in every full path.
constexpr std::size_t kDriveAndRootLength = 3;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsForbidden(char c) {
  if (static_cast<unsigned char>(c) < 32) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
    case '*':
    case '?':
      return true;
    default:
      return false;
  }
}

struct Component {
  std::string text;
  bool fromName;  // false for the current directory's components
};

// One component of the name in its 8.3 form, capitalised; the failure is 64.
std::optional<ErrorCode> ShapeComponent(std::string_view part, std::string& out) {
  if (part.size() >= 3 && part[0] == '.' && part[1] == '.') return code::kBadFileName;
  out.clear();
  std::size_t baseLength = 0;
  bool inExtension = false;
  for (char c : part) {
    if (IsForbidden(c)) return code::kBadFileName;
    if (c == '.') {
      if (inExtension) return code::kBadFileName;
      inExtension = true;
      out += '.';
      continue;
    }
    if (!inExtension && baseLength == kMaxBaseLength) {
      // The ninth character of a base name begins its extension.
      inExtension = true;
      out += '.';
    }
    out += AsciiCapital(c);
    if (!inExtension) ++baseLength;
  }
  // "NAME." is the name with an empty extension, which DOS spells "NAME".
  if (out.size() > 1 && out.back() == '.') out.pop_back();
  return std::nullopt;
}

std::size_t CountedLength(const std::vector<Component>& components) {
  std::size_t length = kDriveAndRootLength;
  std::size_t counted = 0;
  for (const Component& component : components) {
    if (!component.fromName) continue;
    length += component.text.size() + (counted == 0 ? 0 : 1);
    ++counted;
  }
  return length;
}

// Applies the components of the name to those already there; the failure is 64.
std::optional<ErrorCode> AddNameComponents(std::string_view rest,
                                           std::vector<Component>& components) {
  std::string shaped;
  for (std::string_view part : SplitPath(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      if (components.empty()) return code::kBadFileName;
      components.pop_back();
      continue;
    }
    if (std::optional<ErrorCode> failure = ShapeComponent(part, shaped)) return failure;
    components.push_back(Component{shaped, true});
  }
  return std::nullopt;
}

}  // namespace

FullPathResult BuildFullPath(std::string_view name, char currentDrive,
                             const CurrentDirectoryOf& currentDirectory) {
  char drive = currentDrive;
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':') {
    if (!IsLetter(name[0])) return {"", code::kBadFileName};
    drive = AsciiCapital(name[0]);
    rest = name.substr(2);
  }

  std::vector<Component> components;
  if (rest.empty() || !IsPathSeparator(rest[0])) {
    std::optional<std::string> directory = currentDirectory(drive);
    if (!directory) return {"", code::kDeviceUnavailable};
    for (std::string_view part : SplitPath(*directory)) {
      components.push_back(Component{std::string(part), false});
    }
  }

  if (std::optional<ErrorCode> failure = AddNameComponents(rest, components)) {
    return {"", failure};
  }
  if (CountedLength(components) > kMaxFullPathLength) return {"", code::kBadFileName};

  std::string path(1, drive);
  path += ':';
  for (const Component& component : components) {
    path += '\\';
    path += component.text;
  }
  if (components.empty()) path += '\\';
  return {path, std::nullopt};
}

std::string HostFullPath(std::string_view name, FileHost& host) {
  FullPathResult built = BuildFullPath(
      name, host.CurrentDrive(), [&host](char drive) { return host.CurrentDirectory(drive); });
  if (built.code) RaiseRunError(*built.code);
  return std::move(built.path);
}

}  // namespace tagmix
