// Writes a generated area list and control file for timing runs of tagmix.
//
//   generate_inputs [--seed N] [--areas N] [--size BYTES[K|M|G]]
//                   [--matching mixed|first|last|none]
//                   [--area-list FILE] [--control-file FILE]
//
// The same options always give the same bytes. A summary of what was written
// goes to standard error.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "input_generator.h"

namespace {

using tagmix::bench::ControlFileCounts;
using tagmix::bench::InputGenerator;
using tagmix::bench::InputShape;

// An empty path means that this output is not wanted; ParseOptions insists on at least one path.
struct Options {
  InputShape shape;
  std::string areaListPath;
  std::string controlFilePath;
};

constexpr std::string_view kUsage =
    "usage: generate_inputs [--seed N] [--areas N] [--size BYTES[K|M|G]]\n"
    "                       [--matching mixed|first|last|none]\n"
    "                       [--area-list FILE] [--control-file FILE]\n";

// Takes decimal digits and at most one upper-case suffix, so "64K" gives 64 << 10 = 65536, while
// "", "K", "-1" and "1KB" give nullopt.
std::optional<std::uint64_t> ParseCount(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Tested before the multiplication and with room for a digit of 9, so value * 10 plus the next
    // digit cannot wrap.
    if (value > (UINT64_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  if (i == 0) return std::nullopt;
  std::string_view suffix = text.substr(i);
  int shift = 0;
  if (suffix == "K") {
    shift = 10;
  } else if (suffix == "M") {
    shift = 20;
  } else if (suffix == "G") {
    shift = 30;
  } else if (!suffix.empty()) {
    return std::nullopt;
  }
  // The shift must not push bits off the top: with G the largest value that passes is 2^34 - 1.
  if (shift > 0 && value > (UINT64_MAX >> shift)) return std::nullopt;
  return value << shift;
}

// Arguments are read strictly as name and value pairs, and a repeated option overrides the earlier
// one. On false, options may be partly filled in.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view name = argv[i];
    if (i + 1 >= argc) return false;
    std::string_view value = argv[++i];
    // Tried on every value, paths included; the result counts just for the numeric options. A
    // numeric option with a bad value matches no branch and ends in the final else.
    std::optional<std::uint64_t> number = ParseCount(value);
    if (name == "--seed" && number) {
      options.shape.seed = *number;
    } else if (name == "--areas" && number && *number >= 1 &&
               *number <= InputGenerator::kMaxAreaCount) {
      // The range test above comes before this cast, so the number fits an int.
      options.shape.areaCount = static_cast<int>(*number);
    } else if (name == "--size" && number) {
      options.shape.controlFileBytes = *number;
    } else if (name == "--matching") {
      if (!tagmix::bench::ParseEchoMatching(value, options.shape.matching)) return false;
    } else if (name == "--area-list") {
      options.areaListPath = value;
    } else if (name == "--control-file") {
      options.controlFilePath = value;
    } else {
      return false;
    }
  }
  return !options.areaListPath.empty() || !options.controlFilePath.empty();
}

std::ofstream OpenOutput(const std::string& path) {
  // Binary mode keeps the generator's CR LF as it is; text mode on Windows would expand the LF
  // again.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  return file;
}

void Finish(std::ofstream& file, const std::string& path) {
  // Closing writes out what the stream still buffers. Stream errors are sticky, so the test after
  // it also catches a failed write from earlier on.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path);
}

void Generate(const Options& options) {
  // One generator serves both files, so the echoes name tags from the very list written here.
  InputGenerator generator(options.shape);
  if (!options.areaListPath.empty()) {
    std::ofstream file = OpenOutput(options.areaListPath);
    std::string text = generator.AreaList();
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    Finish(file, options.areaListPath);
    std::cerr << options.areaListPath << ": " << options.shape.areaCount << " areas, "
              << text.size() << " bytes\n";
  }
  if (!options.controlFilePath.empty()) {
    std::ofstream file = OpenOutput(options.controlFilePath);
    // The sink does not check its writes; Finish reports a failure once all pieces have been
    // passed on.
    ControlFileCounts counts = generator.WriteControlFile([&file](std::string_view piece) {
      file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    });
    Finish(file, options.controlFilePath);
    std::cerr << options.controlFilePath << ": " << counts.areas << " areas, " << counts.echoes
              << " echoes (" << counts.unlistedEchoes << " not in the area list), " << counts.lines
              << " lines, " << counts.bytes << " bytes\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << kUsage;
    // Exit status 2 stands for bad usage, 1 for a failure while generating.
    return 2;
  }
  try {
    Generate(options);
  } catch (const std::exception& error) {
    std::cerr << "generate_inputs: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
