#include "controlfile/merge_pass.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/number_text.h"
#include "base/out_of_memory.h"
#include "base/single_number.h"
#include "base/words.h"
#include "controlfile/new_area_writer.h"
#include "controlfile/scan_list_store.h"

namespace tagmix {
namespace {

constexpr int kControlFile = 1;
constexpr int kNewControlFile = 2;

constexpr std::string_view kSectionStart = "MESSAGE AREAS";
constexpr std::string_view kSectionEnd = "END MESSAGE SECTION";
constexpr std::string_view kAreaHeader = "AREA";
constexpr std::string_view kEchomailMarker = "ECHOMAIL";
constexpr std::string_view kScanLine = "SCAN";
constexpr std::string_view kAreaEnd = "END AREA";

// The line read last, as read and trimmed, is a view into the control
// file's block: a copied line goes from the block read to the block written
// with no copy between, and memory does not grow with the control file. Each
// line is passed on before the next one is read.
//
// Between the lines that the pass must look at, the lines it would only copy
// are taken from the block as one run and written with one copy: the same
// bytes, handed over at the same points, with no host call between (see
// InputFile::TakeOrdinaryLines). What stops a run is decided on each line's
// first bytes.
struct MergeState {
  RunReport& report;
  AreaTable& table;
  ScanListStore& scanLists;
  TextIo& io;
  InputFile& control;
  OutputFile& newControl;
  std::string_view line;
  std::string_view trimmed;
  float highestArea = 0;

  void ReadLine() {
    line = control.ReadLineView(io.textSpace);
    trimmed = TrimmedLeading(line);
  }
  void WriteLine(std::string_view text) { newControl.WriteLine(text); }
  template <typename IsOrdinary>
  void CopyOrdinaryLines(IsOrdinary isOrdinary) {
    newControl.Write(control.TakeOrdinaryLines(io.textSpace, newControl.lineEnd(), isOrdinary));
  }
};

// Whether the line's trimmed text begins with `keyword`, judged first on the
// first byte, which most lines do not share with any keyword. Declared
// inline so that each use is built in with its keyword's length known, and
// the compare of the rest is a few instructions rather than a library call.
inline bool BeginsWith(std::string_view trimmed, std::string_view keyword) {
  return !trimmed.empty() && trimmed.front() == keyword.front() && trimmed.starts_with(keyword);
}

// Each part of the pass stops at its own kinds of line. Each kind is decided
// by one function, on the line trimmed of its leading blanks (the section end
// on the line as it stands), which both the run of copied lines and the line
// read after it go by.
bool IsSectionStart(std::string_view trimmed) { return BeginsWith(trimmed, kSectionStart); }

void CopyPrologue(MergeState& state) {
  for (;;) {
    state.CopyOrdinaryLines(
        [](std::string_view line) { return !IsSectionStart(TrimmedLeading(line)); });
    state.ReadLine();
    state.WriteLine(state.line);
    if (IsSectionStart(state.trimmed)) return;
  }
}

// The second word of an area header is its number; a word that is no number
// counts as 0. Only a number that would become the highest is stored, so a
// value beyond the single range overflows only then. Most number words are
// plain digits, whose value needs none of the rules that can fail.
void NoteAreaNumber(std::string_view header, MergeState& state) {
  auto noting = [&state](FailureNote&) {
    state.control.NoteFailure(FileStep::kNone, Fault::kNone, state.control.lineNumber());
  };
  WithNoteOnFailure(state.report.failure(), noting, [&] {
    TakeWord(header);
    header = TrimmedLeading(header);
    std::string_view word = TakeWord(header);
    std::optional<double> plain = PlainDigitsValue(word);
    double number =
        plain ? *plain : WithMemory(code::kOutOfStringSpace, [&] { return TextToNumber(word); });
    if (number > state.highestArea) state.highestArea = StoreSingle(number);
  });
}

// The body of a matched area up to its first scan line is copied; that first
// run of scan lines is replaced by the entry's. The lines read here are only
// copied or dropped, never taken for headers, markers or the section end.
bool IsScanLine(std::string_view trimmed) { return BeginsWith(trimmed, kScanLine); }

bool EndsCopiedBody(std::string_view trimmed) {
  return IsScanLine(trimmed) || BeginsWith(trimmed, kAreaEnd);
}

void CopyMatchedBody(int number, MergeState& state) {
  for (;;) {
    state.CopyOrdinaryLines(
        [](std::string_view line) { return !EndsCopiedBody(TrimmedLeading(line)); });
    state.ReadLine();
    if (EndsCopiedBody(state.trimmed)) break;
    state.WriteLine(state.line);
  }
  if (IsScanLine(state.trimmed)) {
    auto noting = [&state, number](FailureNote&) {
      NoteNewLinesOf(state.table.entry(number), state.newControl, state.report);
    };
    WithNoteOnFailure(state.report.failure(), noting, [&] {
      state.newControl.Write(state.scanLists.LinesOf(number));
      do {
        state.ReadLine();
      } while (IsScanLine(state.trimmed));
    });
  }
  state.WriteLine(state.line);
}

void HandleEchomailMarker(std::string_view marker, MergeState& state) {
  // Blanks after the tag belong to it.
  std::string_view echoTag = TrimmedLeading(marker.substr(kEchomailMarker.size()));
  int number = state.table.FindTag(echoTag);
  if (number == 0) {
    state.report.EchoMissing(echoTag);
    return;
  }
  // The entry's scan lines are wanted after the lines before the first scan
  // line are copied: they are on their way meanwhile.
  state.scanLists.Prefetch(number);
  state.table.entry(number).seen = true;
  CopyMatchedBody(number, state);
}

// Unlike every other line kind, the section end is only known untrimmed.
bool IsSectionEnd(std::string_view line) { return BeginsWith(line, kSectionEnd); }
bool IsAreaHeader(std::string_view trimmed) { return BeginsWith(trimmed, kAreaHeader); }
bool IsEchomailMarker(std::string_view trimmed) { return BeginsWith(trimmed, kEchomailMarker); }

// A section line that is only copied: not the section end, no echomail
// marker and no area header, whose number the pass must note.
bool IsOrdinarySectionLine(std::string_view line) {
  if (IsSectionEnd(line)) return false;
  std::string_view trimmed = TrimmedLeading(line);
  return !IsEchomailMarker(trimmed) && !IsAreaHeader(trimmed);
}

void CopySection(MergeState& state) {
  for (;;) {
    state.CopyOrdinaryLines([](std::string_view line) { return IsOrdinarySectionLine(line); });
    state.ReadLine();
    if (IsSectionEnd(state.line)) return;
    state.WriteLine(state.line);
    if (IsAreaHeader(state.trimmed)) {
      NoteAreaNumber(state.trimmed, state);
    } else if (IsEchomailMarker(state.trimmed)) {
      HandleEchomailMarker(state.trimmed, state);
    }
  }
}

void CopyTail(MergeState& state) {
  while (!state.control.AtEnd()) {
    state.CopyOrdinaryLines([](std::string_view) { return true; });
    if (state.control.AtEnd()) return;
    state.ReadLine();
    state.WriteLine(state.line);
  }
}

}  // namespace

void MergeControlFile(RunReport& report, AreaTable& table, TextIo& io) {
  ScanListStore scanLists(table, io.files.outputLineEnd());
  InputFile& control = io.files.OpenInput(kControlFile, report.names().controlFilePath);
  OutputFile& newControl = io.files.OpenOutput(kNewControlFile, kNewControlFileName);
  MergeState state{report, table, scanLists, io, control, newControl, {}, {}, 0};
  // What a failure of these codes means while the control file is read.
  report.failure().SetWhat(code::kInputPastEndOfFile, "ends before its END MESSAGE SECTION line");
  report.failure().SetWhat(code::kOverflow, "the area number is too large");
  report.failure().SetWhat(code::kTypeMismatch, "the area number does not fit its type mark");
  CopyPrologue(state);
  CopySection(state);
  AppendNewAreas(table, state.highestArea, report, newControl);
  state.WriteLine(kSectionEnd);
  CopyTail(state);
  io.files.Close(kControlFile);
  io.files.Close(kNewControlFile);
}

}  // namespace tagmix
