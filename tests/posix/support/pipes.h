#pragma once

#include <string>

namespace tagmix::test {

/// The two ends of a pipe, neither inherited by a program that is started.
struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe();

/// Closes a descriptor if it is open, and marks it closed.
void CloseEnd(int& fd);

/// What a descriptor gives until its end, a refusal, or (for one that does
/// not wait) the moment nothing more is waiting.
std::string ReadToEnd(int fd);

}  // namespace tagmix::test
