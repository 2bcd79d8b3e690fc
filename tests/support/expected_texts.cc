/*
 * Holds the message texts that tests expect for numeric error codes, in two separate lookups. One
 * folds the codes into a few messages by a switch, the other finds each code's own text in a
 * table. Code 7, for instance, gives the unknown-error message in the first and "Out of memory" in
 * the second.
 */
#include "support/expected_texts.h"

namespace tagmix::test {

namespace {

const CodeText kStandardTexts[] = {
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

}  // namespace

std::string_view ExpectedTrapMessage(std::int16_t code) {
  switch (code) {
    case 64:
      return kInvalidFileNameMessage;
    case 71:
      return kDriveNotReadyMessage;
    case 53:
    case 76:
      return kFileOrPathNotFoundMessage;
    default:
      return kUnknownErrorMessage;
  }
}

std::span<const CodeText> StandardTexts() { return kStandardTexts; }

// A code that is not in the table gives an empty text, which no entry has.
std::string_view ExpectedStandardText(std::int16_t code) {
  for (const CodeText& entry : kStandardTexts) {
    if (entry.code == code) return entry.text;
  }
  return "";
}

}  // namespace tagmix::test
