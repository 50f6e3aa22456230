/*
 * Drives SpellText and FindSoundFile without a sound device. A Recorder serves SpellText as both
 * its settings and its output, so reads, sounds and pauses land in one log in the order they
 * happen. One table compares the sounds and pauses that valid settings give; a second compares the
 * whole log, reads included, up to the setting whose text is no integer. The remaining tests cover
 * settings that are not read, stopping early, and the lookup of sound files in real temporary
 * directories.
 */
#include "speller/speller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "temp_dir.h"

namespace velorn {
namespace {

using testing::TempDir;

// The Options fields and the sound device in one log: "Edit1" for each read
// of a setting, "play A.wav", "wait 1500".
class Recorder : public SpellerSettings, public SoundOutput {
 public:
  Recorder(std::string edit1, std::string edit2, std::string edit3)
      : texts_{std::move(edit1), std::move(edit2), std::move(edit3)} {}

  // Logs the read before handing out the text, so a read whose text then fails to convert still
  // shows as the last entry. The enumerator's value is the array index: value 0 is logged as
  // "Edit1" and returns the first constructor argument, so the enumerators must stay 0 to 2 in
  // that order.
  std::string settingText(SpellerSetting setting) override {
    const auto index = static_cast<std::size_t>(setting);
    log.push_back("Edit" + std::to_string(index + 1));
    return texts_[index];
  }
  void play(const std::string& fileName) override {
    log.push_back("play " + fileName);
    ++plays_;
  }
  // Records the pause and returns at once, so a 1500 ms pause costs the test no time.
  void wait(int milliseconds) override { log.push_back("wait " + std::to_string(milliseconds)); }
  // Stays true once the count is reached, however often it is asked.
  bool stopRequested() override { return stopAfterPlays_ != 0 && plays_ >= stopAfterPlays_; }

  // The sounds and pauses alone, without the reads of the settings.
  std::vector<std::string> output() const {
    std::vector<std::string> out;
    for (const std::string& entry : log) {
      // Tells reads from sounds and pauses by prefix alone; this works because play and wait write
      // entries starting with "play " and "wait ".
      if (entry.rfind("Edit", 0) != 0) out.push_back(entry);
    }
    return out;
  }

  std::vector<std::string> log;
  // Number of sounds after which stopRequested answers true; 0 means it never does.
  int stopAfterPlays_ = 0;

 private:
  std::string texts_[3];
  int plays_ = 0;
};

struct SpellCase {
  // Also the gtest parameter suffix, so it must be unique within its table and hold nothing but
  // letters, digits and underscores.
  const char* name;
  std::string text;
  // Raw field texts, since their conversion is tested too: the delay after a sound, the group
  // size, and the pause after a group.
  std::string edit1, edit2, edit3;
  std::vector<std::string> output;
};

// Found by gtest through argument-dependent lookup; it prints the row's name in place of a dump of
// the object's bytes.
void PrintTo(const SpellCase& row, std::ostream* out) {
  *out << row.name;
}

class SpellTest : public ::testing::TestWithParam<SpellCase> {};

TEST_P(SpellTest, SoundsAndPausesInOrder) {
  const SpellCase& row = GetParam();
  Recorder recorder(row.edit1, row.edit2, row.edit3);
  SpellText(row.text, recorder, recorder);
  EXPECT_EQ(row.output, recorder.output());
}

// Matches only rows whose third setting is "1500".
const std::string kPause = "wait 1500";

// Positions count from 1 and include blanks, which make no sound and get no delay but can complete
// a group. In "AC G" with 200, 3 and 1500, A and C are each followed by 200; the blank at position
// 3 is silent yet brings the 1500; G at position 4 gets its 200 and no group pause. With 300
// blanks before A and a group size of 100, pauses fall at 100, 200 and 300, and A sounds at 301.
INSTANTIATE_TEST_SUITE_P(
    Examples, SpellTest,
    ::testing::Values(
        // seq_iupac of ACGTACG: pauses after positions 3, 6 and 9, not after letter triplets.
        SpellCase{"Acgtacg",
                  "ACg TAC g",
                  "0",
                  "3",
                  "1500",
                  {"play A.wav", "play C.wav", "play g.wav", kPause, "play T.wav", "play A.wav",
                   kPause, "play C.wav", "play g.wav", kPause}},
        // ACGTACGTA: position 12 is the final blank, so the last pause follows silence.
        SpellCase{"AcgtacgtaEndsWithASilentPause",
                  "ACg TAC gTA ",
                  "0",
                  "3",
                  "1500",
                  {"play A.wav", "play C.wav", "play g.wav", kPause, "play T.wav", "play A.wav",
                   kPause, "play C.wav", "play g.wav", kPause, "play T.wav", "play A.wav", kPause}},
        SpellCase{"LineBreakCharactersAreSpelled",
                  "AC\r\nGT",
                  "0",
                  "3",
                  "1500",
                  {"play A.wav", "play C.wav", "play \r.wav", kPause, "play \n.wav", "play G.wav",
                   "play T.wav", kPause}},
        SpellCase{
            "DelayBetweenBasesAfterEverySound",
            "AC G",
            "200",
            "3",
            "1500",
            {"play A.wav", "wait 200", "play C.wav", "wait 200", kPause, "play G.wav", "wait 200"}},
        SpellCase{"GroupSizeOneCountsBlanks",
                  "A C",
                  "0",
                  "1",
                  "50",
                  {"play A.wav", "wait 50", "wait 50", "play C.wav", "wait 50"}},
        SpellCase{"DelayZeroIsNoPause",
                  "ACGT",
                  "0",
                  "2",
                  "0",
                  {"play A.wav", "play C.wav", "play G.wav", "play T.wav"}},
        SpellCase{"OnlyBlanksSoundNothing", "   ", "0", "3", "1500", {kPause}},
        SpellCase{"EmptyText", "", "x", "x", "x", {}},
        SpellCase{"GroupSizeZeroMeansNoGroupPause",
                  "ACGT",
                  "10",
                  "0",
                  "1500",
                  {"play A.wav", "wait 10", "play C.wav", "wait 10", "play G.wav", "wait 10",
                   "play T.wav", "wait 10"}},
        SpellCase{"NegativeGroupSizeCountsLikeItsMagnitude",
                  "ACGT",
                  "0",
                  "-2",
                  "7",
                  {"play A.wav", "play C.wav", "wait 7", "play G.wav", "play T.wav", "wait 7"}},
        SpellCase{"MostNegativeGroupSizeNeverDivides",
                  "AC",
                  "0",
                  "-2147483648",
                  "7",
                  {"play A.wav", "play C.wav"}},
        SpellCase{"NegativeDelaysAreNoPause",
                  "ACG",
                  "-1",
                  "3",
                  "-2147483648",
                  {"play A.wav", "play C.wav", "play G.wav"}},
        SpellCase{"StrictReaderAcceptsBlanksAndSign",
                  "AC",
                  " +5",
                  "  2",
                  "-0",
                  {"play A.wav", "wait 5", "play C.wav", "wait 5"}},
        SpellCase{"LongerThan255Characters",
                  std::string(300, ' ') + "A",
                  "0",
                  "100",
                  "1",
                  {"wait 1", "wait 1", "wait 1", "play A.wav"}}),
    [](const auto& test) { return std::string(test.param.name); });

struct ErrorCase {
  const char* name;
  std::string text;
  std::string edit1, edit2, edit3;
  std::vector<std::string> log;  // every read and sound up to the failing read
  std::string error;
};

void PrintTo(const ErrorCase& row, std::ostream* out) {
  *out << row.name;
}

class SpellErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The failure for a missing exception is non-fatal, so the log is still compared afterwards. That
// comparison also shows that no sound, pause or read follows the failing one.
TEST_P(SpellErrorTest, StopsWhereTheSettingIsFirstRead) {
  const ErrorCase& row = GetParam();
  Recorder recorder(row.edit1, row.edit2, row.edit3);
  try {
    SpellText(row.text, recorder, recorder);
    ADD_FAILURE() << "no conversion error";
  } catch (const PlatformError& error) {
    EXPECT_EQ(row.error, error.what());
  }
  EXPECT_EQ(row.log, recorder.log);
}

// At a sounding position the order is play, Edit1, Edit2, then Edit3 if the group size divides the
// position. For "ACGT" with group size 2, position 1 reads no Edit3, so "1.5" fails at position 2,
// after C has sounded. Leading blanks and a plus sign convert in the table above, but a trailing
// blank fails here, as does 2147483648, one more than a 32-bit int holds.
INSTANTIATE_TEST_SUITE_P(
    Settings, SpellErrorTest,
    ::testing::Values(
        // A blank reads no delay: the bad Edit1 is met at the first sound.
        ErrorCase{"DelayAfterTheFirstSound",
                  " AC",
                  "12x",
                  "3",
                  "1500",
                  {"Edit2", "play A.wav", "Edit1"},
                  "'12x' is not a valid integer value"},
        ErrorCase{"EmptyGroupSizeAtTheFirstPosition",
                  "AC",
                  "0",
                  "",
                  "1500",
                  {"play A.wav", "Edit1", "Edit2"},
                  "'' is not a valid integer value"},
        // The group pause is read only at the first multiple of the group size.
        ErrorCase{"GroupPauseAtTheFirstMultiple",
                  "ACGT",
                  "0",
                  "2",
                  "1.5",
                  {"play A.wav", "Edit1", "Edit2", "play C.wav", "Edit1", "Edit2", "Edit3"},
                  "'1.5' is not a valid integer value"},
        ErrorCase{"TooLargeForAnInteger",
                  "A",
                  "2147483648",
                  "3",
                  "0",
                  {"play A.wav", "Edit1"},
                  "'2147483648' is not a valid integer value"},
        ErrorCase{"TrailingBlankIsNoInteger",
                  "A",
                  "0",
                  "3 ",
                  "0",
                  {"play A.wav", "Edit1", "Edit2"},
                  "'3 ' is not a valid integer value"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Speller, BadSettingsDoNoHarmWhereTheyAreNotRead) {
  Recorder blanks("bad", "3", "bad");
  SpellText("  ", blanks, blanks);  // no sound: no delay; no multiple of 3: no group pause
  // Two reads for two blanks: the group size is read afresh at each position, not once per call.
  EXPECT_EQ((std::vector<std::string>{"Edit2", "Edit2"}), blanks.log);
}

TEST(Speller, StopsWhenAsked) {
  Recorder recorder("0", "3", "1500");
  // The stop takes effect before the third letter, so neither G nor the 1500 pause due at position
  // 3 appears.
  recorder.stopAfterPlays_ = 2;
  SpellText("ACGTACGT", recorder, recorder);
  EXPECT_EQ((std::vector<std::string>{"play A.wav", "play C.wav"}), recorder.output());
}

// Four bytes are enough because the lookup goes by name and does not decode the sound.
void Touch(const std::filesystem::path& path) {
  std::ofstream(path) << "RIFF";
}

TEST(SoundFile, CurrentDirectoryFirstWithoutRegardToCase) {
  TempDir current;
  TempDir shipped;
  Touch(current / "G.wav");
  Touch(shipped / "g.wav");
  Touch(shipped / "A.wav");
  Touch(current / "t.WAV");
  // The current directory wins even though the shipped one holds the exact spelling "g.wav".
  EXPECT_EQ(current / "G.wav", FindSoundFile(SoundFileName('g'), current.path(), shipped.path()));
  EXPECT_EQ(current / "G.wav", FindSoundFile(SoundFileName('G'), current.path(), shipped.path()));
  // The result carries the spelling found on disk, "t.WAV", not the one asked for.
  EXPECT_EQ(current / "t.WAV", FindSoundFile(SoundFileName('T'), current.path(), shipped.path()));
  EXPECT_EQ(shipped / "A.wav", FindSoundFile(SoundFileName('a'), current.path(), shipped.path()));
  EXPECT_EQ(std::nullopt, FindSoundFile(SoundFileName('C'), current.path(), shipped.path()));
}

TEST(SoundFile, NoFileForCharactersNoWindowsNameHolds) {
  TempDir current;
  std::filesystem::create_directory(current / "N.wav");  // a directory is no sound
  // Linux could hold these names; the program's platform cannot, so they sound as the default.
  for (char c : std::string("\r\n\t\\:*?\"<>|\x7F")) {
    Touch(current / (std::string(1, c) + ".wav"));
    // The file was just created and the same directory is given for both places, so only the
    // character itself can rule it out.
    EXPECT_EQ(std::nullopt, FindSoundFile(SoundFileName(c), current.path(), current.path()))
        << int(c);
  }
  // A slash separates path parts, so no such file can be created and this case stands outside the
  // loop.
  EXPECT_EQ(std::nullopt, FindSoundFile(SoundFileName('/'), "/", "/"));
  EXPECT_EQ(std::nullopt, FindSoundFile(SoundFileName('N'), current.path(), current.path()));
  // Directories that do not exist give no result rather than an exception.
  EXPECT_EQ(std::nullopt,
            FindSoundFile(SoundFileName('C'), current / "missing", current / "missing"));
  // An 8-bit character is looked up by its UTF-8 name.
  Touch(current / "\xC3\xA9.wav");
  // The single byte E9 is U+00E9 in Latin-1, which UTF-8 writes as the two bytes C3 A9.
  EXPECT_EQ(current / "\xC3\xA9.wav",
            FindSoundFile(SoundFileName('\xE9'), current.path(), current.path()));
}

}  // namespace
}  // namespace velorn
