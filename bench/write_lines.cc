// Writes each line of a file to standard output with one write call of its
// own, as tagmix writes each console report: the cost of a run's report
// writes, timed apart from the run.
//
//   write_lines FILE [PATTERN]
//
// With PATTERN only the lines that contain it are written. The file is read
// whole first, with one read call per 1 MiB.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool ReadWhole(const char* path, std::string& bytes) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  std::vector<char> chunk(1 << 20);
  for (;;) {
    ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return close(fd) == 0;
}

bool WriteAll(std::string_view line) {
  while (!line.empty()) {
    ssize_t wrote = write(STDOUT_FILENO, line.data(), line.size());
    if (wrote <= 0) return false;
    line.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: write_lines FILE [PATTERN]\n", stderr);
    return 2;
  }
  std::string bytes;
  if (!ReadWhole(argv[1], bytes)) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string_view pattern = argc == 3 ? argv[2] : "";
  std::string_view rest = bytes;
  std::size_t written = 0;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    end = end == std::string_view::npos ? rest.size() : end + 1;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end);
    if (line.find(pattern) == std::string_view::npos) continue;
    if (!WriteAll(line)) {
      std::perror("write");
      return 1;
    }
    ++written;
  }
  std::fprintf(stderr, "write_lines: %zu lines written\n", written);
  return 0;
}
