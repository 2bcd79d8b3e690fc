#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

// Calls the completion function as bash does on a tab, for the words of one
// command line (the last the one completed), in a scratch tree. Prints the
// completions sorted, one to a line, then "nospace" when the function asked
// bash not to end the word with a blank. Only bash itself is needed, not the
// bash-completion package: the script defines its function on its own.
const char* const kDriver = R"(source "$1"; shift
compopt() { [ "$1 $2" = "-o nospace" ] && nospace=yes; }
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
_tagmix
[ "${#COMPREPLY[@]}" -gt 0 ] && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
[ -n "$nospace" ] && echo nospace
exit 0)";

TEST(BashCompletionTest, CompletesTheNameAfterItsLetterAndOffersTheOptions) {
  ScopedTempDir temp;
  const fs::path& tree = temp.path();
  const std::string script = std::string(TAGMIX_SOURCE_DIR) + "/completion/tagmix.bash";
  fs::create_directories(tree / "FD");
  fs::create_directories(tree / "BBS");
  for (const char* file : {"FD/AREAS.BBS", "FD/AREAS.OLD", "BBS.CTL", "my areas"}) {
    std::ofstream(tree / file) << "x";
  }
  struct Case {
    std::vector<std::string> words;  // after "tagmix"
    std::string want;
  };
  const Case kCases[] = {
      {{""}, "--help\n--version\n-a\n-b\n"},
      {{"-"}, "--help\n--version\n-a\n-b\n"},
      {{"--"}, "--help\n--version\n"},
      {{"--v"}, "--version\n"},
      {{"-a"}, "-aBBS.CTL\n-aBBS/\n-aFD/\n-amy\\ areas\n"},
      {{"-aF"}, "-aFD/\nnospace\n"},
      {{"-aFD/AREAS."}, "-aFD/AREAS.BBS\n-aFD/AREAS.OLD\n"},
      {{"-aFD/AREAS.B"}, "-aFD/AREAS.BBS\n"},
      {{"-bBB"}, "-bBBS.CTL\n-bBBS/\n"},
      // The command line is made capitals, so the capital letters are options.
      {{"-AFD/AREAS.O"}, "-AFD/AREAS.OLD\n"},
      {{"-BBBS.C"}, "-BBBS.CTL\n"},
      {{"-aNONE"}, ""},
      // "~" glued to the letter is never expanded by the shell.
      {{"-a~/F"}, "-a" + tree.string() + "/FD/\nnospace\n"},
      // --help and --version only as the whole command line.
      {{"-aFD/AREAS.BBS", ""}, "-a\n-b\n"},
      {{"-aFD/AREAS.BBS", "-"}, "-a\n-b\n"},
      {{"--help", ""}, ""},
      {{"-c"}, ""},
      {{"FD"}, ""},
  };
  for (const Case& c : kCases) {
    std::string line;
    for (const std::string& word : c.words) line += "[" + word + "]";
    SCOPED_TRACE(line);
    ChildOptions options;
    options.workingDirectory = tree.string();
    options.environment["HOME"] = tree.string();
    // bash -c takes the driver's name ($0), then its arguments.
    options.arguments = {"--norc", "--noprofile", "-c", kDriver, "driver", script, "tagmix"};
    options.arguments.insert(options.arguments.end(), c.words.begin(), c.words.end());
    const ChildResult run = RunChild("/bin/bash", options);
    if (!run.setupFailure.empty()) GTEST_SKIP() << "cannot run /bin/bash: " << run.setupFailure;
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ("", run.standardError);
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(c.want, run.standardOutput);
  }
}

}  // namespace
}  // namespace tagmix::test
