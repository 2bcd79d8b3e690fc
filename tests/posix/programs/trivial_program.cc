// The least program the build makes, linked to the same standard library as
// the built program, so that the system's loader does as much before main: a
// test runs it to learn whether a program can reach main at all under a
// limit.

#include <new>

int main() {
  // A call into the standard library, which keeps it linked.
  std::set_new_handler(nullptr);
  return 0;
}
