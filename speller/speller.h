#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velorn {

// Where the speller's sounds and pauses go.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Plays the sound file of that name (a character followed by ".wav") and
  // returns when it has finished; a file that cannot be found or played gives
  // the default sound instead.
  virtual void play(const std::string& fileName) = 0;
  // Pauses for a positive number of milliseconds.
  virtual void wait(int milliseconds) = 0;
  // True once the user has asked to stop (Esc); the speller checks it after
  // every sound and pause.
  virtual bool stopRequested() { return false; }
};

// The speller settings, read at the moment each is needed: the texts of
// Edit1, Edit2 and Edit3 of the Options dialog.
enum class SpellerSetting {
  delayBetweenBases,   // Edit1, milliseconds after each spoken character
  groupSize,           // Edit2, a group pause follows every multiple of it
  delayBetweenGroups,  // Edit3, milliseconds of the group pause
};

class SpellerSettings {
 public:
  virtual ~SpellerSettings() = default;
  virtual std::string settingText(SpellerSetting setting) = 0;
};

// Spells `text` (8-bit, Windows-1252) position by position, from 1: every
// character but the blank plays "<c>.wav", then waits the delay between bases;
// then at every position divisible by the group size, blanks and line breaks
// included, the group pause follows. Each setting is read with the strict
// integer reader when it is needed, so an unusable text throws PlatformError
// "'<text>' is not a valid integer value" exactly there: the delay only after
// a sound, the group pause only at a multiple of the group size. An empty text
// reads nothing.
//
// Choices where the behaviour was open:
// - a group size of 0 means no group pauses at all (0 divides no position);
//   a negative one works as its absolute value;
// - a delay of 0 or less is no pause, so nothing ever waits without end;
// - a text of any length is spelled whole.
void SpellText(std::string_view text, SpellerSettings& settings, SoundOutput& output);

// The sound file name of a character: the character followed by ".wav".
std::string SoundFileName(char c);

// The file to play for a name SpellText asked for ("<c>.wav", Windows-1252):
// that name in `currentDirectory`, matched without regard to ASCII letter case
// (g.wav and G.wav are one file, as on Windows), else the same in
// `shippedDirectory`. Nothing for a name no Windows file name can be (a
// control character, / \ : * ? " < > |), nor when neither directory has the
// file: the caller then plays the default sound. On disk the name is UTF-8.
std::optional<std::filesystem::path> FindSoundFile(std::string_view fileName,
                                                   const std::filesystem::path& currentDirectory,
                                                   const std::filesystem::path& shippedDirectory);

}  // namespace velorn
