#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tagmix::bench {

/// Which area list entries the echomail markers of the control file name.
enum class EchoMatching : std::uint8_t {
  kMixed,       ///< Most echoes name an entry, a few name none; some entries go unnamed.
  kFirstEntry,  ///< Every echo names the first entry: the shortest search.
  kLastEntry,   ///< Every echo names the last entry: the longest search that finds.
  kNoEntry,     ///< No echo names an entry: every search fails, every entry is appended.
};

/// What to generate. The same shape always gives the same bytes.
struct InputShape {
  std::uint64_t seed = 1;
  /// Entries of the area list, 1 to 16,382.
  int areaCount = 16382;
  /// The control file grows by whole area blocks until it reaches this size.
  std::uint64_t controlFileBytes = std::uint64_t{256} << 20;
  EchoMatching matching = EchoMatching::kMixed;
};

/// What a generated control file holds.
struct ControlFileCounts {
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
  std::uint64_t areas = 0;
  std::uint64_t echoes = 0;
  /// Echoes whose tag no area list entry has.
  std::uint64_t unlistedEchoes = 0;
};

/// Receives the generated text in pieces, in order.
using TextSink = std::function<void(std::string_view)>;

/// Makes a matching pair of inputs: an area list (first line, comment lines,
/// one line per area with a path, a unique tag and 1 to 12 nodes) and a board
/// control file (a prologue, a message-area section of echomail and local
/// areas, a tail of file areas). Every line ends with CR LF.
///
/// The first and the last entry have tags of the same length and the same
/// nodes, and the tags of the unlisted echoes of kNoEntry have that length
/// too, so that the control files of kFirstEntry, kLastEntry and kNoEntry have
/// the same size and the same lines but for the tags that the echoes name.
/// The layout of the control file does not depend on the matching.
class InputGenerator {
 public:
  static constexpr int kMaxAreaCount = 16382;

  /// Draws the area list; throws std::invalid_argument for an area count
  /// outside 1 to kMaxAreaCount.
  explicit InputGenerator(const InputShape& shape);

  /// The whole area list.
  std::string AreaList() const;
  /// Writes the control file to the sink in pieces of about a mebibyte.
  ControlFileCounts WriteControlFile(const TextSink& sink) const;
  /// The whole control file in one string.
  std::string ControlFile() const;

 private:
  struct Entry {
    std::string path;
    std::string tag;
    std::string nodes;
  };

  InputShape shape_;
  std::vector<Entry> entries_;
  /// Tags that no entry has, for the unlisted echoes.
  std::vector<std::string> unlistedTags_;
};

/// Parses "mixed", "first", "last" or "none"; false for anything else.
bool ParseEchoMatching(std::string_view text, EchoMatching& matching);

/// The 64 MiB control file of the default shape that the micro-benchmarks
/// read and write, generated once per process.
const std::string& SampleControlFile();

}  // namespace tagmix::bench
