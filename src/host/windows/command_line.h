#pragma once

#include <string>
#include <string_view>

namespace tagmix::windows {

/// The command tail of a command line: what follows the program's name, in
/// the OEM code page. The name ends at the closing quote when it begins with
/// one, else at the first blank or tab; that is how the system itself finds
/// the program.
std::string CommandTailOf(std::wstring_view commandLine);

}  // namespace tagmix::windows
