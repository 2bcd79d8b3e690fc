/*
 * Checks device names at two levels: first the name lookup alone, then an open through the file
 * table on an in-memory host. The second test puts a recording host between the table and the
 * memory host, so it can compare the calls an open makes as well as the text that is read. Both
 * run from tables of cases, each traced by its name.
 */
#include "textio/device_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/fault_injecting_host.h"
#include "host/memory_host.h"
#include "textio/file_table.h"
#include "textio/input_file.h"
#include "textio/text_space.h"

namespace tagmix::test {
namespace {

TEST(DeviceNamesTest, RecognisesTheDeviceNamesInAnyCase) {
  using enum DeviceInput;
  struct Case {
    const char* name;
    std::optional<Device> want;
  };
  // The wanted name is in capitals and stops before the colon, whatever the case or tail of the
  // input: "Cons:anything" gives CONS.
  const Case kCases[] = {
      {"KYBD:", Device{"KYBD", kStandardInput}},
      {"Cons:anything", Device{"CONS", kStandardInput}},
      {"scrn:", Device{"SCRN", kEndsAtOnce}},
      {"COM1:", Device{"COM1", kEndsAtOnce}},
      {"com2:", Device{"COM2", kEndsAtOnce}},
      {"LPT1:", Device{"LPT1", kEndsAtOnce}},
      {"lpt2:", Device{"LPT2", kEndsAtOnce}},
      {"LPT3:", Device{"LPT3", kEndsAtOnce}},
      {"PIPE:", Device{"PIPE", kUnavailable}},
      {"pipe:", Device{"PIPE", kUnavailable}},
      // Not of the device form, or no DOS device.
      {"PIPE", std::nullopt},
      {"PIPEX", std::nullopt},
      {"LPT4:", std::nullopt},
      {"NUL:", std::nullopt},
      {"COM3:", std::nullopt},
      {"C:\\PIPE:", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::optional<Device> got = DeviceOfName(c.name);
    // Must stop the test on a mismatch, since the code below reads the wanted device whenever one
    // was found.
    ASSERT_EQ(c.want.has_value(), got.has_value());
    if (got) {
      EXPECT_EQ(c.want->name, got->name);
      EXPECT_EQ(c.want->input, got->input);
    }
  }
}

// Each device name reaches the host as what it stands for, and nothing else
// is asked of it: no path is built, no file is looked up.
TEST(DeviceNamesTest, ADeviceOpensWhatItStandsFor) {
  struct Case {
    const char* name;
    std::vector<HostOp> wantCalls;  // to the first read
    const char* wantLine;           // empty: the input ends at once
  };
  const Case kCases[] = {
      {"KYBD:", {HostOp::kOpenStandardInput, HostOp::kSetRawMode}, "typed"},
      {"cons:", {HostOp::kOpenStandardInput, HostOp::kSetRawMode}, "typed"},
      {"SCRN:", {HostOp::kOpenEmptyInput, HostOp::kSetRawMode}, ""},
      {"com1:", {HostOp::kOpenEmptyInput, HostOp::kSetRawMode}, ""},
      {"COM2:", {HostOp::kOpenEmptyInput, HostOp::kSetRawMode}, ""},
      {"LPT1:", {HostOp::kOpenEmptyInput, HostOp::kSetRawMode}, ""},
      {"LPT2:", {HostOp::kOpenEmptyInput, HostOp::kSetRawMode}, ""},
      {"lpt3:", {HostOp::kOpenEmptyInput, HostOp::kSetRawMode}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryHost disk;
    // Set for every case, so a device that should end at once would fail the AtEnd check if it
    // were opened on standard input instead.
    disk.SetStandardInput("typed\r\n");
    FaultInjectingHost host(disk);
    FileTable files(host);
    InputFile& input = files.OpenInput(1, c.name);
    EXPECT_TRUE(input.isDevice());
    std::string line;
    TextSpace space(1024);
    if (*c.wantLine != '\0') {
      ASSERT_FALSE(input.AtEnd());
      input.ReadLine(line, space);
      EXPECT_EQ(c.wantLine, line);
    }
    EXPECT_TRUE(input.AtEnd());
    std::vector<HostOp> calls;
    for (const HostCall& call : host.calls()) {
      // Reads are left out, so the comparison does not depend on how many it takes to reach the
      // end.
      if (call.op != HostOp::kRead) calls.push_back(call.op);
    }
    // Compared before CloseAll, so that no call made by closing can enter the list.
    EXPECT_EQ(c.wantCalls, calls);
    EXPECT_EQ(std::nullopt, files.CloseAll());
    EXPECT_EQ(0u, disk.openHandleCount());
  }
}

}  // namespace
}  // namespace tagmix::test
