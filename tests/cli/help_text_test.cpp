// The help text of velorn-calc and of each of its commands, byte for byte
// against a golden file in tests/cli/golden/: a changed option, range,
// default or wording shows up as a diff in review. After an intended change,
// rewrite the files with
//   VELORN_UPDATE_GOLDEN=1 ctest --preset default -R 'cli\.VelornCalcHelp\.'
// (it also adds the file of a new command and removes that of a gone one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "calc_help.h"
#include "files.h"

namespace {

using velorn::testing::CaptureCommand;
using velorn::testing::ListedCommands;
using velorn::testing::ReadBytes;
using velorn::testing::WriteBytes;

const std::filesystem::path kGolden = VELORN_HELP_GOLDEN_DIR;

bool Updating() {
  const char* update = std::getenv("VELORN_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

// velorn-calc.help for the program, velorn-calc-NAME.help for a command.
std::string GoldenName(const std::string& command) {
  return command.empty() ? "velorn-calc.help" : "velorn-calc-" + command + ".help";
}

struct Help {
  std::string text;  // standard output and error
  std::string status;
};

// What `velorn-calc [COMMAND] --help` prints, and its exit status.
Help RunHelp(const std::string& command) {
  const std::string words = command.empty() ? "--help" : command + " --help";
  std::string out =
      CaptureCommand(std::string(VELORN_CALC) + " " + words + " 2>&1; echo \"exit $?\"");
  const std::size_t last = out.rfind("exit ");
  if (last == std::string::npos) return {out, "no status"};
  return {out.substr(0, last), out.substr(last)};
}

TEST(VelornCalcHelp, EveryCommandPrintsItsGoldenFile) {
  const Help top = RunHelp("");
  const std::vector<std::string> commands = ListedCommands(top.text);
  // A help text this parser misreads must not pass on no command at all.
  for (const char* known : {"oligo", "probe", "revcomp", "tm"}) {
    EXPECT_NE(std::find(commands.begin(), commands.end(), known), commands.end())
        << known << " not found in\n"
        << top.text;
  }
  std::vector<std::string> all{""};  // the program's own help first
  all.insert(all.end(), commands.begin(), commands.end());
  std::set<std::string> expected;
  for (const std::string& command : all) {
    const std::string name = GoldenName(command);
    SCOPED_TRACE("velorn-calc " + command + " --help against tests/cli/golden/" + name);
    expected.insert(name);
    const Help actual = command.empty() ? top : RunHelp(command);
    EXPECT_EQ(actual.status, "exit 0\n");
    if (Updating()) {
      WriteBytes(kGolden / name, actual.text);
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(kGolden / name))
        << "no golden file; VELORN_UPDATE_GOLDEN=1 writes it";
    EXPECT_EQ(ReadBytes(kGolden / name), actual.text);
  }
  // A file of a command the program no longer has.
  for (const auto& entry : std::filesystem::directory_iterator(kGolden)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".help" || expected.count(name)) continue;
    if (Updating()) {
      std::filesystem::remove(entry.path());
    } else {
      ADD_FAILURE() << "tests/cli/golden/" << name << " belongs to no command";
    }
  }
}

}  // namespace
