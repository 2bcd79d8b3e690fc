#pragma once

#include <string>

namespace tagmix::test {

/// A pseudo-terminal that a test holds both sides of: the program is given
/// its terminal side by name.
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  /// The terminal side ("/dev/pts/3").
  const std::string& name() const { return name_; }
  /// What was written to the terminal side and not yet taken; never waits.
  std::string Written();
  /// Whether the terminal edits lines and echoes them, as a terminal does
  /// before a program puts it into raw mode.
  bool EditsAndEchoes() const;
  /// Waits up to `seconds` until it no longer does; false when it still does.
  bool WaitForRawMode(unsigned seconds) const;

 private:
  int controller_ = -1;
  int terminal_ = -1;
  std::string name_;
};

}  // namespace tagmix::test
