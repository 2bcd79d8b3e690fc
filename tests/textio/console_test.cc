#include "textio/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/memory_host.h"
#include "support/console_text.h"

namespace tagmix::test {
namespace {

// A display that shows only ASCII, or one that takes UTF-8.
enum class Output { kRedirected, kDisplay, kUtf8Display };

struct Write {
  bool endsLine;
  std::string text;
};
Write Item(std::string text) { return {false, std::move(text)}; }
Write Line(std::string text) { return {true, std::move(text)}; }

struct ConsoleCase {
  const char* name;
  Output output;
  int width;
  std::vector<Write> writes;
  std::string wantBytes;
  int wantColumn;
};

std::string Repeat(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

const std::string kTag40 = Repeat('T', 40);
const std::string kName22 = Repeat('N', 22);
// NUL, controls (bell, backspace, VT, FF, escape), DEL and bytes above 127.
const std::string kUnshown = std::string(1, '\0') + "\x01\x07\x08\v\f\x1b\x7f\x82\x9b\xdb\xff";

const std::vector<ConsoleCase>& Cases() {
  static const std::vector<ConsoleCase> cases = {
      {"empty line on a fresh line", Output::kRedirected, 80, {Line("")}, OnConsole("\n"), 0},
      {"empty line ends an open line",
       Output::kRedirected,
       80,
       {Item("ab"), Line("")},
       OnConsole("ab\n"),
       0},
      {"items join with nothing between",
       Output::kRedirected,
       80,
       {Item("ab"), Item("cd")},
       "abcd",
       4},
      {"item filling the line exactly stays",
       Output::kRedirected,
       80,
       {Item(Repeat('a', 70)), Item(Repeat('b', 10))},
       Repeat('a', 70) + Repeat('b', 10),
       80},
      {"one byte too long moves",
       Output::kRedirected,
       80,
       {Item(Repeat('a', 70)), Item(Repeat('b', 11))},
       Repeat('a', 70) + OnConsole("\n") + Repeat('b', 11),
       11},
      {"at the width an empty item stays",
       Output::kRedirected,
       80,
       {Item(Repeat('a', 80)), Item("")},
       Repeat('a', 80),
       80},
      {"at the width a non-empty item moves",
       Output::kRedirected,
       80,
       {Item(Repeat('a', 80)), Item("x")},
       Repeat('a', 80) + OnConsole("\nx"),
       1},
      {"long item at column 0 is written whole",
       Output::kRedirected,
       80,
       {Item(Repeat('a', 100))},
       Repeat('a', 100),
       100},
      {"past the width even an empty item moves",
       Output::kRedirected,
       80,
       {Item(Repeat('a', 100)), Item("")},
       Repeat('a', 100) + OnConsole("\n"),
       0},
      {"display: long item runs on to the next row",
       Output::kDisplay,
       80,
       {Item(Repeat('a', 100))},
       Repeat('a', 100),
       20},
      {"display: 60 more stay on the second row",
       Output::kDisplay,
       80,
       {Item(Repeat('a', 100)), Item(Repeat('b', 60))},
       Repeat('a', 100) + Repeat('b', 60),
       80},
      {"display: 61 more move",
       Output::kDisplay,
       80,
       {Item(Repeat('a', 100)), Item(Repeat('b', 61))},
       Repeat('a', 100) + OnConsole("\n") + Repeat('b', 61),
       61},
      {"display: ending at the last column keeps the width",
       Output::kDisplay,
       80,
       {Item(Repeat('a', 80)), Item("x")},
       Repeat('a', 80) + OnConsole("\nx"),
       1},
      {"narrow width",
       Output::kRedirected,
       10,
       {Item("12345"), Item("123456")},
       OnConsole("12345\n123456"),
       6},
      {"report too long for one line",
       Output::kRedirected,
       80,
       {Item("Echo "), Item(kTag40), Item(" not in "), Item(kName22), Line(" - Adding area")},
       "Echo " + kTag40 + " not in " + kName22 + OnConsole("\n - Adding area\n"),
       0},
      {"CR and LF inside an item become line ends",
       Output::kRedirected,
       80,
       {Item("a\rb\nc")},
       OnConsole("a\nb\nc"),
       1},
      {"CR LF inside an item gives two line ends",
       Output::kRedirected,
       80,
       {Item("a\r\nb")},
       OnConsole("a\n\nb"),
       1},
      {"display: CR and LF inside an item",
       Output::kDisplay,
       80,
       {Item("a\rb\nc")},
       OnConsole("a\nb\nc"),
       1},
      {"tab at column 7", Output::kRedirected, 80, {Item("abcdefg\t")}, "abcdefg\t", 8},
      {"tab at column 0 and 8", Output::kRedirected, 80, {Item("\t\t")}, "\t\t", 16},
      // The width rule counts bytes: two tabs fit in 5 columns of room.
      {"tabs count as one byte each",
       Output::kRedirected,
       80,
       {Item(Repeat('a', 75)), Item("\t\t")},
       Repeat('a', 75) + "\t\t",
       88},
      {"display: tab at column 7 is one blank",
       Output::kDisplay,
       80,
       {Item("abcdefg\t")},
       "abcdefg ",
       8},
      {"display: tab at 0 and 8", Output::kDisplay, 80, {Item("\t\t")}, Repeat(' ', 16), 16},
      {"display: tab stops at the end of the row",
       Output::kDisplay,
       20,
       {Item(Repeat('a', 18) + "\t")},
       Repeat('a', 18) + "  ",
       20},
      {"display: tab on a full row starts the next",
       Output::kDisplay,
       20,
       {Item(Repeat('a', 20) + "\t")},
       Repeat('a', 20) + Repeat(' ', 8),
       8},
      {"VT and FF reset the column", Output::kRedirected, 80, {Item("ab\vcd\fe")}, "ab\vcd\fe", 1},
      {"other bytes pass unchanged",
       Output::kRedirected,
       80,
       {Item(kUnshown)},
       kUnshown,
       6},  // the FF set the column to 0
      // On the display no byte may reach the terminal as a control.
      {"utf-8 display: each byte shows as its glyph in one column",
       Output::kUtf8Display,
       80,
       {Item(kUnshown)},
       " \u263A\u2022\u25D8\u2642\u2640\u2190\u2302\u00E9\u00A2\u2588\u00A0",
       12},
      {"ascii display: each byte shows as a question mark",
       Output::kDisplay,
       80,
       {Item(kUnshown)},
       "????????????",
       12},
      {"utf-8 display: an escape sequence is shown, not obeyed",
       Output::kUtf8Display,
       80,
       {Item("A\x1b[2J\x1b]0;x\x07")},
       "A\u2190[2J\u2190]0;x\u2022",
       11},
      {"utf-8 display: a glyph is one column under the width rule",
       Output::kUtf8Display,
       20,
       {Item(Repeat('a', 15)), Item("\xdb\xdb\xdb\xdb\xdb"), Item("x")},
       Repeat('a', 15) + OnConsole("\u2588\u2588\u2588\u2588\u2588\nx"),
       1},
      {"utf-8 display: tab, CR and LF keep their rules",
       Output::kUtf8Display,
       80,
       {Item("a\tb\rc\nd")},
       OnConsole("a       b\nc\nd"),
       1},
  };
  return cases;
}

TEST(ConsoleTest, WritesItemsByTheLineModel) {
  for (const ConsoleCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    host.SetDisplay(c.output != Output::kRedirected);
    host.SetDisplayTakesUtf8(c.output == Output::kUtf8Display);
    host.SetDisplayWidth(c.width);
    Console console(host);
    for (const Write& write : c.writes) {
      if (write.endsLine) {
        console.WriteLine(write.text);
      } else {
        console.WriteItem(write.text);
      }
    }
    EXPECT_EQ(c.wantBytes, host.console());
    EXPECT_EQ(c.wantColumn, console.column());
  }
}

// A line written as a list of items gives the bytes and column of the same
// items written one by one, in a single write to the host.
TEST(ConsoleTest, ALineOfItemsMatchesItsItemsWrittenOneByOne) {
  const std::string tab = "a\tb";
  const std::string long100 = Repeat('L', 100);
  const std::vector<std::vector<std::string_view>> kLines = {
      {"Echo ", kTag40, " not in ", kName22, " - Adding area"},
      {"TOTAL ECHOS = ", " 12 "},
      {tab, long100, "x", "", "\r\n"},
  };
  for (bool display : {false, true}) {
    for (int width : {80, 20}) {
      for (const std::vector<std::string_view>& items : kLines) {
        SCOPED_TRACE(std::string(display ? "display " : "redirected ") + std::to_string(width) +
                     " " + std::string(items.front()));
        MemoryHost oneByOne;
        MemoryHost grouped;
        for (MemoryHost* host : {&oneByOne, &grouped}) {
          host->SetDisplay(display);
          host->SetDisplayWidth(width);
        }
        Console first(oneByOne);
        for (std::size_t i = 0; i + 1 < items.size(); ++i) first.WriteItem(items[i]);
        first.WriteLine(items.back());
        Console second(grouped);
        if (items.size() == 5) {
          second.WriteLine({items[0], items[1], items[2], items[3], items[4]});
        } else {
          second.WriteLine({items[0], items[1]});
        }
        EXPECT_EQ(oneByOne.console(), grouped.console());
        EXPECT_EQ(first.column(), second.column());
        EXPECT_EQ("W", grouped.consoleEvents());
      }
    }
  }
}

TEST(ConsoleTest, HandsEachItemToTheHostInOneWrite) {
  MemoryHost host;
  Console console(host);
  console.WriteItem(Repeat('a', 75));
  console.WriteItem("\tbc\r\nde");  // moved: line end, tab and line end in the same write
  console.WriteItem("");            // nothing to hand over
  console.WriteLine("f");
  EXPECT_EQ(Repeat('a', 75) + OnConsole("\n\tbc\n\ndef\n"), host.console());
  EXPECT_EQ("WWW", host.consoleEvents());
}

// The console puts its bytes together in a buffer of its own; an item longer
// than that goes in several writes, with nothing lost, doubled or split.
TEST(ConsoleTest, AnItemLongerThanItsBufferReachesTheHostWhole) {
  MemoryHost host;
  host.SetDisplay(true);
  host.SetDisplayTakesUtf8(true);
  Console console(host);
  // Three bytes a glyph, so the buffer's end falls inside one unless it is
  // kept whole; 44,040 glyphs are more than the buffer holds.
  constexpr int kGlyphs = 44040;
  const std::string item = Repeat('\xDB', kGlyphs) + "\tx\x1B";
  console.WriteLine(item);
  std::string want;
  for (int i = 0; i < kGlyphs; ++i) want += "\xE2\x96\x88";
  // Column 44,040 of an 80-column display is 40 on its row; the tab fills to 48.
  want += Repeat(' ', 8) + OnConsole("x\xE2\x86\x90\n");
  EXPECT_EQ(want, host.console());
  EXPECT_LT(Console::kPendingBytes, want.size());
  EXPECT_LT(1u, host.consoleEvents().size());

  MemoryHost redirected;
  Console plain(redirected);
  const std::string bytes = Repeat('a', Console::kPendingBytes + 1500) + "\tb";
  plain.WriteLine(bytes);
  EXPECT_EQ(bytes + OnConsole("\n"), redirected.console());
}

// The longest line the program prints, a report of a tag as long as a line
// can be, every byte a three-byte glyph on the display, still reaches the
// host in one write, so a report is never split between writes.
TEST(ConsoleTest, TheLongestReportIsOneWrite) {
  MemoryHost host;
  host.SetDisplay(true);
  host.SetDisplayTakesUtf8(true);
  Console console(host);
  const std::string tag = Repeat('\xDB', 32766);
  const std::string name = Repeat('\x82', 127);
  console.WriteLine({"Echo ", tag, " not in ", name, " - Adding area"});
  EXPECT_EQ("W", host.consoleEvents());
  EXPECT_GT(host.console().size(), 3u * tag.size());
}

// A redirected output takes runs of ordinary bytes whole, but hands them over
// where byte by byte would: when the buffer is full and another byte comes.
TEST(ConsoleTest, ARunOfBytesFillsTheBufferBeforeItIsHandedOver) {
  MemoryHost host;
  Console console(host);
  const std::string run = Repeat('a', Console::kPendingBytes + 88);
  // The run does not fit the 80 columns after "abc", so a line end comes first.
  console.WriteLine({"abc", run});
  EXPECT_EQ(OnConsole("abc\n") + run + OnConsole("\n"), host.console());
  EXPECT_EQ("WW", host.consoleEvents());
}

TEST(ConsoleTest, ReadsWidthAndDisplayOnceWithAFallbackWidth) {
  struct WidthCase {
    int reported;
    int want;
  };
  for (WidthCase c :
       {WidthCase{0, 80}, WidthCase{-3, 80}, WidthCase{40, 40}, WidthCase{132, 132}}) {
    SCOPED_TRACE(c.reported);
    MemoryHost host;
    host.SetDisplayWidth(c.reported);
    Console console(host);
    // Later changes on the host do not reach the console.
    host.SetDisplayWidth(20);
    host.SetDisplay(true);
    std::string first = "\t" + Repeat('a', c.want - 18);
    console.WriteItem(first);
    console.WriteItem(Repeat('b', 10));  // exactly fills the width
    console.WriteItem("c");
    EXPECT_EQ(first + Repeat('b', 10) + OnConsole("\nc"), host.console());
  }
}

}  // namespace
}  // namespace tagmix::test
