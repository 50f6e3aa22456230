// The manual pages against the programs: what `velorn-calc --help` and
// `velorn-calc COMMAND --help` print, and the header row each command writes,
// drive the checks, so a new command, option or column without its manual
// text fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calc_help.h"
#include "files.h"
#include "temp_dir.h"

namespace {

using velorn::testing::CaptureCommand;
using velorn::testing::ProgramInstalled;
using velorn::testing::ReadBytes;
using velorn::testing::TempDir;

const std::string kCalc = VELORN_CALC;
const std::string kDocs = VELORN_DOCS;
const std::string kReadme = VELORN_README;
const std::string kSource = VELORN_SOURCE_DIR;

// The page's text with the roff escapes that can split a word taken out:
// font changes, "\-" for a hyphen, "\&" and "\(aq".
std::string PlainText(const std::string& roff) {
  std::string text = std::regex_replace(roff, std::regex(R"(\\f[BIRP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\&)"), "");
  return std::regex_replace(text, std::regex(R"(\\\(aq)"), "'");
}

// Whether `word` stands in `text` as a whole word (an option or a column
// name, not part of a longer one).
bool HasWord(const std::string& text, const std::string& word) {
  const auto inWord = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool startsWord = at == 0 || !inWord(text[at - 1]);
    const std::size_t end = at + word.size();
    if (startsWord && (end == text.size() || !inWord(text[end]))) return true;
  }
  return false;
}

// The text of `.SS name` up to the next section or subsection; "" when the
// page has none of that name.
std::string Subsection(const std::string& page, const std::string& name) {
  std::istringstream lines(page);
  std::string line, section;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (line.rfind(".SS ", 0) == 0 || line.rfind(".SH ", 0) == 0) {
      if (inside) break;
      inside = line == ".SS " + name;
      continue;
    }
    if (inside) section += line + "\n";
  }
  return section;
}

// The sub-commands listed under "Subcommands:" in the program's help.
std::vector<std::string> Commands() {
  return velorn::testing::ListedCommands(CaptureCommand(kCalc + " --help"));
}

std::set<std::string> LongOptions(const std::string& help) {
  std::set<std::string> options;
  const std::regex option(R"((^|[\s,])(--[a-z][a-z0-9-]*))");
  for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
    options.insert((*it)[2]);
  }
  options.erase("--help");  // described once, for every command
  return options;
}

// The column names of the header row a command writes for empty input, or
// none when it writes no table.
std::vector<std::string> Columns(const std::string& command) {
  const std::string out =
      CaptureCommand("timeout 20 " + kCalc + " " + command + " < /dev/null 2> /dev/null");
  std::vector<std::string> columns;
  std::istringstream header(out.substr(0, out.find('\n')));
  for (std::string column; std::getline(header, column, '\t');) {
    if (!column.empty()) columns.push_back(column);
  }
  return columns;
}

class VelornCalcManPage : public ::testing::Test {
 protected:
  const std::string page = PlainText(ReadBytes(kDocs + "/velorn-calc.1"));
  const std::vector<std::string> commands = Commands();
};

TEST_F(VelornCalcManPage, EveryCommandHasASectionWithEveryOptionAndColumn) {
  ASSERT_FALSE(page.empty());
  // The three pages' commands at least: a help text the parser misreads must not
  // make the checks below pass on nothing.
  for (const char* pageCommand : {"oligo", "probe", "revcomp"}) {
    EXPECT_NE(std::find(commands.begin(), commands.end(), pageCommand), commands.end())
        << pageCommand;
  }
  for (const std::string& command : commands) {
    SCOPED_TRACE("velorn-calc " + command);
    const std::string section = Subsection(page, command);
    ASSERT_FALSE(section.empty()) << "no section .SS " << command;
    const std::string help = CaptureCommand(kCalc + " " + command + " --help");
    for (const std::string& option : LongOptions(help)) {
      EXPECT_TRUE(HasWord(section, option)) << option << " is not in the section of " << command;
    }
    for (const std::string& column : Columns(command)) {
      EXPECT_TRUE(HasWord(section, column)) << "column " << column << " is not in the section";
    }
  }
}

TEST_F(VelornCalcManPage, TheParsersSeeThePagesOptionsAndColumns) {
  const std::set<std::string> oligoOptions = LongOptions(CaptureCommand(kCalc + " oligo --help"));
  for (const char* option : {"--salt", "--primer", "--range", "--format"}) {
    EXPECT_EQ(oligoOptions.count(option), 1u) << option;
  }
  const std::vector<std::string> columns = Columns("oligo");
  EXPECT_EQ(columns, (std::vector<std::string>{"name", "seq_iupac", "rev", "mw", "mec", "len", "gc",
                                               "gcgchecksum", "melt"}));
  EXPECT_TRUE(Columns("revcomp").empty());
  // A word inside a longer one does not count.
  EXPECT_FALSE(HasWord("--salt-correction", "--salt"));
  EXPECT_FALSE(HasWord("gcgchecksum_long", "gcgchecksum"));
  EXPECT_TRUE(HasWord("B --salt MM", "--salt"));
}

TEST_F(VelornCalcManPage, TheProgramsOwnOptionsAreUnderOptions) {
  const std::string options = [&] {
    const std::size_t from = page.find(".SH OPTIONS");
    return page.substr(from, page.find(".SH ", from + 1) - from);
  }();
  for (const std::string& option : LongOptions(CaptureCommand(kCalc + " --help"))) {
    EXPECT_TRUE(HasWord(options, option)) << option;
  }
  EXPECT_TRUE(HasWord(options, "--help"));
}

TEST(ManPages, CarryTheProgramsVersionAndRenderWithoutWarnings) {
  const std::string version = CaptureCommand(kCalc + " --version");
  EXPECT_EQ(version, "velorn-calc " VELORN_VERSION "\n");
  for (const char* name : {"velorn.1", "velorn-calc.1"}) {
    SCOPED_TRACE(name);
    const std::string path = kDocs + "/" + name;
    const std::string source = ReadBytes(path);
    EXPECT_NE(source.find("\"Velorn " VELORN_VERSION "\""), std::string::npos)
        << "the .TH line names another version";
    if (!ProgramInstalled("man")) continue;
    // What lintian runs on a package's manual pages.
    const std::string warnings = CaptureCommand(
        "LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man "
        "--warnings -E UTF-8 -l -Tutf8 -Z '" +
        path + "' 2>&1 > /dev/null");
    EXPECT_EQ(warnings, "");
  }
}

// What a user reads before installing or starting it (the manual page, the
// package description, the software centre's text, the desktop's search
// words) names the Primer check window and what it finds.
TEST(UserDocuments, NameThePrimerCheckWindowHairpinsAndDimers) {
  for (const char* file :
       {"docs/velorn.1", "packaging/packaging.cmake", "resources/org.velorn.Velorn.metainfo.xml",
        "resources/org.velorn.Velorn.desktop", "README.md"}) {
    SCOPED_TRACE(file);
    std::string text = PlainText(ReadBytes(kSource + "/" + file));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"primer check", "hairpin", "dimer"}) {
      EXPECT_NE(std::string::npos, text.find(word)) << word;
    }
  }
}

// Each window of the Tools menu, as velorn.ui names it: its menu text and
// shortcut, in the order of the menu.
struct ToolsWindow {
  std::string text;      // without the trailing "…"
  std::string shortcut;  // "Ctrl+K"
};

std::vector<ToolsWindow> ToolsWindows() {
  const std::string form = ReadBytes(kSource + "/ui/velorn.ui");
  const std::size_t menu = form.find("name=\"Tools1\"");
  const std::size_t menuEnd = form.find("</widget>", menu);
  std::vector<ToolsWindow> windows;
  if (menu == std::string::npos || menuEnd == std::string::npos) return windows;
  const std::string entries = form.substr(menu, menuEnd - menu);
  const std::regex added(R"re(<addaction name="([A-Za-z0-9_]+)"/>)re");
  for (std::sregex_iterator it(entries.begin(), entries.end(), added), end; it != end; ++it) {
    const std::string name = (*it)[1];
    const std::regex action("<action name=\"" + name +
                            R"re("><property name="text"><string>([^<]*)</string></property>\s*)re"
                            R"re(<property name="shortcut"><string>([^<]*)</string>)re");
    std::smatch found;
    if (!std::regex_search(form, found, action)) {
      ADD_FAILURE() << "no text or shortcut for the Tools entry " << name;
      continue;
    }
    std::string text = found[1];
    const std::string ellipsis = "\xE2\x80\xA6";
    if (text.size() >= ellipsis.size() &&
        text.compare(text.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0) {
      text.resize(text.size() - ellipsis.size());
    }
    windows.push_back({text, found[2]});
  }
  return windows;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Every window the Tools menu opens is named in every user document; the
// manual page and the README give its shortcut beside its name.
TEST(UserDocuments, NameEveryWindowOfTheToolsMenuWithItsShortcut) {
  const std::vector<ToolsWindow> windows = ToolsWindows();
  ASSERT_GE(windows.size(), 2u);
  struct Document {
    const char* file;
    bool shortcuts;
  };
  for (const Document& document : {Document{"docs/velorn.1", true}, Document{"README.md", true},
                                   Document{"packaging/packaging.cmake", false},
                                   Document{"resources/org.velorn.Velorn.metainfo.xml", false},
                                   Document{"resources/org.velorn.Velorn.desktop", false}}) {
    SCOPED_TRACE(document.file);
    const std::string text = Lower(PlainText(ReadBytes(kSource + "/" + document.file)));
    for (const ToolsWindow& window : windows) {
      const std::size_t at = text.find(Lower(window.text));
      EXPECT_NE(std::string::npos, at) << window.text;
      if (!document.shortcuts || at == std::string::npos) continue;
      // "Tools > Design primers… (Ctrl+D)": the shortcut in the sentence
      // of one of the places that name the window.
      bool given = false;
      for (std::size_t from = at; from != std::string::npos && !given;
           from = text.find(Lower(window.text), from + 1)) {
        given = text.substr(from, 200).find(Lower(window.shortcut)) != std::string::npos;
      }
      EXPECT_TRUE(given) << window.shortcut << " near " << window.text;
    }
  }
}

// The Design window's keys in the manual page: those of the window.
TEST(UserDocuments, TheManualPageGivesTheDesignWindowsKeys) {
  const std::string page = PlainText(ReadBytes(kDocs + "/velorn.1"));
  const std::size_t at = page.find("Design primers");
  ASSERT_NE(std::string::npos, at);
  const std::string section = page.substr(at, page.find(".SH", at) - at);
  for (const char* key : {"Esc", "Ctrl+W", "Delete", "Up", "Down", "Left", "Right"}) {
    EXPECT_TRUE(HasWord(section, key)) << key;
  }
}

// The README's examples: each fenced block that starts with
// "$ velorn-calc ..." shows that command's output, byte for byte.
TEST(Readme, TheVelornCalcExamplesShowWhatTheProgramWrites) {
  if (!ProgramInstalled("column")) GTEST_SKIP() << "column (package bsdextrautils) is missing";
  std::istringstream readme(ReadBytes(kReadme));
  std::string line;
  int examples = 0;
  TempDir dir;
  while (std::getline(readme, line)) {
    if (line != "```") continue;
    std::string command;
    std::string shown;
    while (std::getline(readme, line) && line != "```") {
      if (command.empty() && shown.empty() && line.rfind("$ velorn-calc ", 0) == 0) {
        command = line.substr(2);
      } else {
        shown += line + "\n";
      }
    }
    if (command.empty()) continue;
    ++examples;
    SCOPED_TRACE(command);
    const std::string program = kCalc.substr(0, kCalc.rfind('/'));
    const std::string output = CaptureCommand("cd '" + dir.path().string() + "' && PATH='" +
                                              program + "':\"$PATH\" " + command + " 2>&1");
    EXPECT_EQ(output, shown);
  }
  EXPECT_GE(examples, 1);
}

}  // namespace
