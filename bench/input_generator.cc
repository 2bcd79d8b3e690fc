/*
 * Turns a seed and a shape into an area list and a control file that names its tags. The
 * constructor draws the entries and a pool of unlisted tags once; AreaList and WriteControlFile
 * then format them, restarting their own random streams from the seed, so they can be called
 * repeatedly and in either order with the same result. Both send their lines through Output, which
 * batches them for a sink and counts them. The order of the draws is part of the result: adding,
 * dropping or moving one changes what follows in that stream.
 */
#include "input_generator.h"

#include <array>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>

namespace tagmix::bench {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// A threshold, not a maximum: Output tests it after adding a line, so a piece can run over by part
// of that line.
constexpr std::size_t kSinkPiece = std::size_t{1} << 20;
constexpr std::size_t kUnlistedTagCount = 1024;

// SplitMix64: a few lines, and unlike the standard distributions its output
// is the same with every standard library, so a seed names one input forever.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    // Relies on unsigned wraparound. The step is odd, so the state passes through all 2^64 values
    // before it repeats.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  /// 0 to n - 1; the bias of the modulo is far below what a benchmark notices.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  // True about once in n calls. It uses up one draw whatever the answer, and n must not be 0,
  // since Below divides by it.
  bool OneIn(std::size_t n) { return Below(n) == 0; }

 private:
  std::uint64_t state_;
};

// Streams of one seed that must not disturb each other: the layout of the
// control file stays the same whichever tags its echoes name.
enum class Stream : std::uint64_t { kAreaList = 1, kUnlisted = 2, kLayout = 3, kMatching = 4 };

// The streams of one seed start at neighbouring states; the mixing in Next makes their outputs
// differ widely.
Random StreamOf(std::uint64_t seed, Stream stream) {
  return Random(seed * 0x100000001b3ULL + static_cast<std::uint64_t>(stream));
}

// Draws index this table, so changing its length or order changes the generated inputs. The words
// hold no blank, tab, '.' or '_', which keeps a tag one field.
constexpr std::array<std::string_view, 64> kTagWords = {
    "FIDO",     "NET",    "SYSOP",   "C",         "PASCAL",   "MODEM",    "BBS",      "ADS",
    "DEV",      "GAMES",  "HAM",     "RADIO",     "LINUX",    "OS2",      "DOS",      "WIN",
    "MUSIC",    "FILM",   "BOOK",    "SCIFI",     "TECH",     "HELP",     "CHAT",     "NEWS",
    "ECHO",     "PROG",   "ASM",     "BASIC",     "UNIX",     "WEATHER",  "COOKING",  "GARDEN",
    "CHESS",    "TRAVEL", "HISTORY", "PHOTO",     "TRAINS",   "QUAKE",    "FISHING",  "BOATING",
    "AVIATION", "JOKES",  "FILES",   "SHAREWARE", "ELECTRON", "MOVIES",   "POLITICS", "SPORTS",
    "AMIGA",    "ATARI",  "MAC",     "PC",        "HARDWARE", "SOFTWARE", "MAIL",     "POINT",
    "REGION",   "ZONE",   "LOCAL",   "INTL",      "EURO",     "ASIA",     "ANSI",     "VIRUS"};

constexpr std::array<std::string_view, 48> kWords = {
    "local",   "mail",        "for",           "callers",     "sysop",     "announcements",
    "network", "development", "only",          "advertising", "modems",    "and",
    "comms",   "pascal",      "programming",   "assembly",    "language",  "help",
    "users",   "boating",     "sailing",       "fishing",     "travel",    "history",
    "recipe",  "exchange",    "general",       "chat",        "questions", "answers",
    "news",    "regional",    "international", "technical",   "support",   "games",
    "files",   "music",       "radio",         "weather",     "books",     "science",
    "fiction", "trading",     "post",          "hardware",    "software",  "archive"};

// "Normal" stands twice so that it is drawn for half of the areas.
constexpr std::array<std::string_view, 4> kAccessLevels = {"Normal", "Normal", "Privil", "Sysop"};

// Joins one to three words and adds a number below 100 in a third of the cases, as in
// NET_SYSOP.DOS42. The longest possible tag has 9 + 1 + 9 + 1 + 9 + 2 = 31 bytes.
std::string DrawTag(Random& random) {
  std::string tag(kTagWords[random.Below(kTagWords.size())]);
  std::size_t more = random.Below(3);
  for (std::size_t i = 0; i < more; ++i) {
    tag += random.OneIn(4) ? '.' : '_';
    tag += kTagWords[random.Below(kTagWords.size())];
  }
  if (random.OneIn(3)) tag += std::to_string(random.Below(100));
  return tag;
}

// A tag of exactly `length` bytes that is not in `used`; adds it there.
std::string DrawTagOfLength(Random& random, std::size_t length,
                            std::unordered_set<std::string>& used) {
  // Bounded, because a length may be rare or used up among word tags; the numbered tags below then
  // take over.
  for (int attempt = 0; attempt < 1000000; ++attempt) {
    std::string tag = DrawTag(random);
    if (tag.size() == length && used.insert(tag).second) return tag;
  }
  // Lengths that the words hardly ever give: number tags of that width.
  for (std::uint64_t n = 0;; ++n) {
    std::string digits = std::to_string(n);
    std::string tag = "X";
    // Pads to the width: length 10 and n = 42 give "X", seven zeros and "42". The test keeps the
    // unsigned subtraction from wrapping. The callers ask for 8 to 14 bytes, which leaves at least
    // seven digits, far more numbers than there are tags to draw.
    if (length > digits.size() + 1) tag.append(length - digits.size() - 1, '0');
    tag += digits;
    if (tag.size() == length && used.insert(tag).second) return tag;
  }
}

// Retries until the tag is new. The three-word forms alone number over a million, against at most
// 16382 entries and 1024 unlisted tags, so retries stay few.
std::string DrawUniqueTag(Random& random, std::unordered_set<std::string>& used) {
  for (;;) {
    std::string tag = DrawTag(random);
    if (used.insert(tag).second) return tag;
  }
}

// Node addresses as area lists write them: mostly the board's own net, with
// full zone:net/node forms, short net/node and node forms, and points.
std::string DrawNode(Random& random) {
  // Of the ten values, 0 to 5 give the fixed net, 6 and 7 zone:net/node, 8 net/node, and 9 leaves
  // the prefix empty, so the node number stands alone.
  std::size_t form = random.Below(10);
  std::string node;
  if (form < 6) {
    node = "1:234/";
  } else if (form < 8) {
    node.append(std::to_string(1 + random.Below(4))).append(":");
    node.append(std::to_string(100 + random.Below(900))).append("/");
  } else if (form < 9) {
    node.append(std::to_string(100 + random.Below(900))).append("/");
  }
  node += std::to_string(1 + random.Below(999));
  if (random.OneIn(8)) node.append(".").append(std::to_string(1 + random.Below(99)));
  return node;
}

std::string DrawNodeList(Random& random) {
  std::size_t count = 1 + random.Below(12);
  std::string nodes;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) nodes += random.OneIn(10) ? "  " : " ";
    nodes += DrawNode(random);
  }
  return nodes;
}

// A DOS directory name of at most eight characters.
std::string DirectoryName(std::string_view tag) {
  // Cutting can make names collide: every tag that starts with SHAREWARE gives SHAREWAR. Paths are
  // therefore not unique, unlike tags. A '.' would start an extension, so it becomes '_'.
  std::string name(tag.substr(0, 8));
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return name;
}

std::string DrawDescription(Random& random) {
  std::string text(kWords[random.Below(kWords.size())]);
  // Works because every entry of kWords starts with a lower-case ASCII letter.
  text[0] = static_cast<char>(text[0] - 'a' + 'A');
  std::size_t more = 1 + random.Below(4);
  for (std::size_t i = 0; i < more; ++i) {
    text += ' ';
    text += kWords[random.Below(kWords.size())];
  }
  return text;
}

// Collects the output in pieces for the sink and counts what it holds.
class Output {
 public:
  // The spare 4096 bytes hold the line that crosses the threshold, so the buffer need not grow.
  explicit Output(TextSink sink) : sink_(std::move(sink)) { piece_.reserve(kSinkPiece + 4096); }

  // The parts are copied into the buffer before the call returns, so temporaries may be passed.
  // They are joined with nothing between them.
  void Line(std::string_view a, std::string_view b = {}, std::string_view c = {},
            std::string_view d = {}) {
    piece_ += a;
    piece_ += b;
    piece_ += c;
    piece_ += d;
    piece_ += kLineEnd;
    ++counts_.lines;
    if (piece_.size() >= kSinkPiece) Flush();
  }
  // Must be called after the last line, since no destructor does it. counts_.bytes grows here and
  // not in Line, so it is complete just after a flush.
  void Flush() {
    counts_.bytes += piece_.size();
    if (!piece_.empty()) sink_(piece_);
    piece_.clear();
  }
  std::uint64_t size() const { return counts_.bytes + piece_.size(); }
  ControlFileCounts& counts() { return counts_; }

 private:
  TextSink sink_;
  std::string piece_;
  ControlFileCounts counts_;
};

// Ends by opening the message section, which WriteTail closes; the area blocks belong between the
// two.
void WritePrologue(Output& out) {
  out.Line("% Harbor Light BBS control file (generated)");
  out.Line("%");
  out.Line("SYSTEM NAME\tHarbor Light BBS");
  out.Line("SYSOP\tJane Mariner");
  out.Line("ADDRESS\t1:234/1");
  out.Line("NODE LIST\tC:\\NODELIST");
  out.Line("MAX TIME\t60");
  out.Line("DOWNLOAD LIMIT\t2048");
  out.Line("%");
  out.Line("MESSAGE AREAS");
  out.Line("%");
}

// Uses no random draws, so its size is the same at each call and TailSize can measure it
// beforehand.
void WriteTail(Output& out) {
  out.Line("END MESSAGE SECTION");
  out.Line("%");
  out.Line("FILE AREAS");
  for (int area = 1; area <= 40; ++area) {
    std::string number = std::to_string(area);
    out.Line("AREA ", number, "\tFile area ", number);
    out.Line("\tPATH\tC:\\FILES\\AREA", number);
    out.Line("\tDOWNLOAD PRIV\tNormal");
    out.Line("END AREA");
  }
  out.Line("END FILE SECTION");
  out.Line("%");
  out.Line("DOORS");
  out.Line("\tDOOR\tC:\\DOORS\\TRADEWAR.BAT");
  out.Line("END DOORS");
}

// Bytes that WriteTail adds, for the size check before each area.
std::uint64_t TailSize() {
  std::uint64_t bytes = 0;
  Output probe(TextSink([&bytes](std::string_view piece) { bytes += piece.size(); }));
  WriteTail(probe);
  // The tail is far smaller than a piece, so without this flush the sink would see nothing and the
  // size would be 0.
  probe.Flush();
  return bytes;
}

}  // namespace

bool ParseEchoMatching(std::string_view text, EchoMatching& matching) {
  if (text == "mixed") {
    matching = EchoMatching::kMixed;
  } else if (text == "first") {
    matching = EchoMatching::kFirstEntry;
  } else if (text == "last") {
    matching = EchoMatching::kLastEntry;
  } else if (text == "none") {
    matching = EchoMatching::kNoEntry;
  } else {
    return false;
  }
  return true;
}

InputGenerator::InputGenerator(const InputShape& shape) : shape_(shape) {
  if (shape.areaCount < 1 || shape.areaCount > kMaxAreaCount) {
    // The number in this text repeats kMaxAreaCount and has to change with it.
    throw std::invalid_argument("area count must be 1 to 16382");
  }
  Random random = StreamOf(shape.seed, Stream::kAreaList);
  // Shared by the entries and the unlisted tags below, so an unlisted tag cannot equal an entry's
  // tag.
  std::unordered_set<std::string> used;
  std::size_t count = static_cast<std::size_t>(shape.areaCount);
  entries_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Entry entry;
    if (i == 0) {
      // A middling length, so that many other tags share it.
      entry.tag = DrawTagOfLength(random, 8 + random.Below(7), used);
    } else if (i + 1 == count) {
      entry.tag = DrawTagOfLength(random, entries_[0].tag.size(), used);
    } else {
      entry.tag = DrawUniqueTag(random, used);
    }
    // The last entry repeats the first one's nodes. Without i > 0, a list of one entry would read
    // entries_[0] before it exists.
    entry.nodes = i + 1 == count && i > 0 ? entries_[0].nodes : DrawNodeList(random);
    entry.path = random.OneIn(30) ? "#C:\\MSGS\\" : "C:\\MSGS\\";
    entry.path += DirectoryName(entry.tag);
    entries_.push_back(std::move(entry));
  }

  // The matching affects these tags alone; the entries above come out the same for each matching.
  Random unlisted = StreamOf(shape.seed, Stream::kUnlisted);
  for (std::size_t i = 0; i < kUnlistedTagCount; ++i) {
    unlistedTags_.push_back(shape.matching == EchoMatching::kNoEntry
                                ? DrawTagOfLength(unlisted, entries_[0].tag.size(), used)
                                : DrawUniqueTag(unlisted, used));
  }
}

std::string InputGenerator::AreaList() const {
  std::string text;
  Output out(TextSink([&text](std::string_view piece) { text += piece; }));
  out.Line("Harbor Light BBS ! Jane Mariner, sysop");
  out.Line("; Echo areas carried by Harbor Light (generated)");
  out.Line("; path                tag            nodes");
  out.Line("-PASSTHRU");
  // Starts the stream afresh for separators and comment words; the entries are not drawn again.
  Random random = StreamOf(shape_.seed, Stream::kAreaList);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    // Puts a comment line before entries 700, 1400 and so on, 23 of them in a list of 16382.
    if (i > 0 && i % 700 == 0) out.Line(";  ", kTagWords[random.Below(kTagWords.size())]);
    std::string_view separator = random.OneIn(3) ? "\t" : "  ";
    out.Line(entry.path, separator, entry.tag, std::string(separator) + entry.nodes);
  }
  out.Flush();
  return text;
}

ControlFileCounts InputGenerator::WriteControlFile(const TextSink& sink) const {
  Output out(sink);
  Random layout = StreamOf(shape_.seed, Stream::kLayout);
  Random matching = StreamOf(shape_.seed, Stream::kMatching);
  const std::uint64_t tailSize = TailSize();
  const std::size_t count = entries_.size();

  WritePrologue(out);
  std::uint64_t number = 0;
  // Checked before each block, so the file passes the target by less than one block. A target
  // smaller than the prologue and tail gives a file without message areas.
  while (out.size() + tailSize < shape_.controlFileBytes) {
    number += 1 + layout.Below(3);
    ++out.counts().areas;
    // Areas numbered up to 3 are local without a draw; of the later ones about one in ten is.
    bool isEcho = number > 3 && !layout.OneIn(10);
    // Just one argument of a Line call may draw, because C++ leaves the order in which arguments
    // are evaluated open and the output would depend on the compiler.
    out.Line("AREA ", std::to_string(number), "\t", DrawDescription(layout));
    out.Line("%");
    if (isEcho) {
      ++out.counts().echoes;
      std::string_view tag;
      switch (shape_.matching) {
        case EchoMatching::kMixed:
          if (matching.OneIn(20)) {
            tag = unlistedTags_[matching.Below(unlistedTags_.size())];
            ++out.counts().unlistedEchoes;
          } else {
            // Every tenth entry is never named, so the run has areas to append.
            std::size_t entry = matching.Below(count);
            // Entry 17 becomes 16, so 7, 17, 27 and so on go unnamed. Shorter lists are left
            // alone.
            if (count >= 10 && entry % 10 == 7) --entry;
            tag = entries_[entry].tag;
          }
          break;
        case EchoMatching::kFirstEntry:
          tag = entries_.front().tag;
          break;
        case EchoMatching::kLastEntry:
          tag = entries_.back().tag;
          break;
        case EchoMatching::kNoEntry:
          tag = unlistedTags_[matching.Below(unlistedTags_.size())];
          ++out.counts().unlistedEchoes;
          break;
      }
      out.Line("\tECHOMAIL\t", tag);
    }
    out.Line("\tACCESS PRIV\t", kAccessLevels[layout.Below(kAccessLevels.size())]);
    out.Line("\tEDIT PRIV\tSysop");
    if (layout.OneIn(3)) out.Line("\tPEEK PRIV\tSysop");
    out.Line("\tPATH\tC:\\MSGS\\", DirectoryName(kTagWords[layout.Below(kTagWords.size())]), "\\",
             std::to_string(number));
    // These draws depend on isEcho, which comes from the layout stream, so the matching cannot
    // shift them.
    if (isEcho) {
      if (layout.OneIn(40)) out.Line("\tPASSTHROUGH");
      std::size_t scans = 1 + layout.Below(6);
      for (std::size_t i = 0; i < scans; ++i) out.Line("\tSCAN\t", DrawNode(layout));
    }
    out.Line("END AREA");
    out.Line("%");
  }
  WriteTail(out);
  // Has to come before the counts are returned, or the bytes of the last piece would be missing
  // from them.
  out.Flush();
  return out.counts();
}

std::string InputGenerator::ControlFile() const {
  std::string text;
  // The extra room is for the last block's overshoot.
  text.reserve(static_cast<std::size_t>(shape_.controlFileBytes) + 4096);
  WriteControlFile([&text](std::string_view piece) { text += piece; });
  return text;
}

const std::string& SampleControlFile() {
  // Built on the first call and kept to the end of the process, so views into it stay valid; the
  // generator itself is gone once the text is made.
  static const std::string text = [] {
    InputShape shape;
    shape.controlFileBytes = std::size_t{64} << 20;
    return InputGenerator(shape).ControlFile();
  }();
  return text;
}

}  // namespace tagmix::bench
