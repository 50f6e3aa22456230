/*
 * Checks the settings file against real files in temporary directories: the exact bytes
 * SaveSettings writes, and the texts LoadSettings hands back through its callback. Fields collects
 * those callbacks, so a test sees both the final texts and the order they arrived in. The load
 * table holds raw file bytes beside the expected texts, and the remaining tests cover missing
 * files, relative names, failed saves and the cutting done by SettingValue.
 */
#include "io/settings.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "io_faults.h"
#include "temp_dir.h"

namespace velorn {
namespace {

using testing::ReadBytes;
using testing::Snapshot;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

using Texts = std::array<std::string, kOptionsFieldCount>;

const Texts kStartup{"0", "3", "1500"};

// The Options fields: start-up texts, and every set in order.
struct Fields {
  Texts texts = kStartup;
  std::vector<OptionsField> order;
  // Passes on the result of LoadSettings. The enumerator's value is the index into texts, so Edit1
  // to Edit3 have to number the slots in file order; order also shows a field set twice or out of
  // turn.
  bool load(const fs::path& file) {
    return LoadSettings(file, [this](OptionsField field, std::string text) {
      order.push_back(field);
      texts[static_cast<std::size_t>(field)] = std::move(text);
    });
  }
};

// Makes another directory current, as a file dialog may, and goes back.
class CurrentDirectory {
 public:
  // The old path is taken in the initializer list, which runs before the body changes directory;
  // read afterwards, it would already be the new one.
  explicit CurrentDirectory(const fs::path& path) : previous_(fs::current_path()) {
    fs::current_path(path);
  }
  ~CurrentDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

TEST(SettingsFile, IsFourCrLfLinesWithTheFieldTexts) {
  TempDir dir;
  SaveSettings(dir / "velorn.ini", kStartup);
  EXPECT_EQ(
      "[reader]\r\n"
      "delay_between_bases=0\r\n"
      "group_every_bases=3\r\n"
      "delay_between_group=1500\r\n",
      ReadBytes(dir / "velorn.ini"));
  // Saving neither trims, checks nor cuts: an empty text, a leading blank and 25 digits all reach
  // the file as given. The limit of 20 belongs to reading.
  SaveSettings(dir / "velorn.ini", {"", " 12x", std::string(25, '9')});
  EXPECT_EQ("[reader]\r\ndelay_between_bases=\r\ngroup_every_bases= 12x\r\ndelay_between_group=" +
                std::string(25, '9') + "\r\n",
            ReadBytes(dir / "velorn.ini"));
}

struct LoadCase {
  const char* name;
  std::string file;
  Texts texts;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const LoadCase& row, std::ostream* out) {
  *out << row.name;
}

class SettingsLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SettingsLoadTest, ReadsByLinePosition) {
  TempDir dir;
  WriteBytes(dir / "velorn.ini", GetParam().file);
  Fields fields;
  EXPECT_TRUE(fields.load(dir / "velorn.ini"));
  EXPECT_EQ(GetParam().texts, fields.texts);
  EXPECT_EQ(
      (std::vector<OptionsField>{OptionsField::Edit1, OptionsField::Edit2, OptionsField::Edit3}),
      fields.order);
}

// Five characters over the limit. A cut that kept the last 20 instead of the first would begin
// with 6, not 1.
const std::string k25 = "1234567890123456789012345";

// Each row yields three texts, with empty ones for lines the file lacks. With bare LFs the whole
// file is the first line, which is skipped, so nothing is left for the fields. The Ctrl-Z literal
// is split because b is a hex digit and would otherwise join the escape.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLoadTest,
    ::testing::Values(
        LoadCase{"AsWritten",
                 "[reader]\r\ndelay_between_bases=250\r\ngroup_every_bases=4\r\n"
                 "delay_between_group=900\r\n",
                 {"250", "4", "900"}},
        LoadCase{"ValueCutTo20",
                 "[reader]\r\na=" + k25 + "\r\nb=1\r\nc=2\r\n",
                 {k25.substr(0, 20), "1", "2"}},
        LoadCase{
            "EqualsInAValueKept", "[reader]\r\nkey=a=b=c\r\nb==\r\nc=2\r\n", {"a=b=c", "=", "2"}},
        LoadCase{"SwappedLinesFollowPosition",
                 "[reader]\r\ngroup_every_bases=4\r\ndelay_between_bases=250\r\n"
                 "delay_between_group=900\r\n",
                 {"4", "250", "900"}},
        LoadCase{"OnlyTheFirstLine", "[reader]\r\n", {"", "", ""}},
        LoadCase{"EmptyFile", "", {"", "", ""}},
        LoadCase{"LineWithoutEqualsGivesIts20FirstCharacters",
                 "[x]\r\n" + k25 + "\r\n\r\nz=1",
                 {k25.substr(0, 20), "", "1"}},
        LoadCase{"BlankAfterEqualsKept", "[reader]\r\na= 5\r\nb=3 \r\nc=\r\n", {" 5", "3 ", ""}},
        LoadCase{"FirstLineNeverRead",
                 "delay_between_bases=7\r\na=1\r\nb=2\r\nc=3\r\n",
                 {"1", "2", "3"}},
        LoadCase{"LinesAfterTheFourthIgnored",
                 "[reader]\r\na=1\r\nb=2\r\nc=3\r\nd=4\r\n",
                 {"1", "2", "3"}},
        LoadCase{"BareLfFileIsOneLine", "[reader]\na=1\nb=2\nc=3\n", {"", "", ""}},
        LoadCase{"CtrlZEndsTheFile",
                 "[reader]\r\na=1\r\n\x1A"
                 "b=2\r\nc=3\r\n",
                 {"1", "", ""}}),
    [](const ::testing::TestParamInfo<LoadCase>& test) { return std::string(test.param.name); });

TEST(SettingsFile, NoFileOrADirectoryLeavesTheStartupTexts) {
  TempDir dir;
  Fields fields;
  EXPECT_FALSE(fields.load(dir / "velorn.ini"));
  fs::create_directory(dir / "velorn.ini");
  EXPECT_FALSE(fields.load(dir / "velorn.ini"));
  EXPECT_EQ(kStartup, fields.texts);
  // Equal texts alone could also come from a callback repeating the start-up values; the empty
  // order proves there was no callback.
  EXPECT_TRUE(fields.order.empty());
}

TEST(SettingsFile, FollowsTheCurrentDirectory) {
  TempDir first;
  TempDir second;
  {
    CurrentDirectory in(first.path());
    SaveSettings(kSettingsFileName, {"1", "2", "3"});
  }
  {
    CurrentDirectory in(second.path());
    Fields fields;
    // The file saved in the first directory must not be found from here, so the relative name has
    // to be resolved at the time of the call.
    EXPECT_FALSE(fields.load(kSettingsFileName));
    SaveSettings(kSettingsFileName, {"4", "5", "6"});
  }
  CurrentDirectory in(first.path());
  Fields fields;
  EXPECT_TRUE(fields.load(kSettingsFileName));
  EXPECT_EQ((Texts{"1", "2", "3"}), fields.texts);
  EXPECT_EQ(1u, Snapshot(first.path()).size());
  EXPECT_EQ(1u, Snapshot(second.path()).size());
}

TEST(SettingsFile, AFailedSaveKeepsTheOldFile) {
  TempDir dir;
  WriteBytes(dir / "velorn.ini", "[reader]\r\na=1\r\nb=2\r\nc=3\r\n");
  const auto before = Snapshot(dir.path());
  // A save that succeeds returns a text too, so a missing exception shows up as a plain mismatch.
  auto errorOf = [&](const fs::path& file) -> std::string {
    try {
      SaveSettings(file, {"9", "9", "9"});
    } catch (const PlatformError& error) {
      return error.what();
    }
    return "no error";
  };
  {
    // The complete file would take 77 bytes, so the save has to fail partway; the old content must
    // survive that.
    testing::FileSizeLimit limit(16);
    EXPECT_EQ("File too large", errorOf(dir / "velorn.ini"));
  }
  EXPECT_EQ(before, Snapshot(dir.path()));
}

TEST(SettingValue, IsTheTextAfterTheFirstEqualsCutTo20) {
  EXPECT_EQ("", SettingValue(""));
  EXPECT_EQ("", SettingValue("key="));
  EXPECT_EQ("b=c", SettingValue("a=b=c"));
  EXPECT_EQ("12345678901234567890", SettingValue("123456789012345678901"));
  // The 20 are counted after the equals sign: counting it as well would leave only 19 digits.
  EXPECT_EQ("12345678901234567890", SettingValue("=123456789012345678901"));
}

}  // namespace
}  // namespace velorn
