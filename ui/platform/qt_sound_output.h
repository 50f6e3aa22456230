#pragma once

#include <QObject>
#include <filesystem>
#include <memory>

#include "speller/speller.h"
#include "ui/platform/pulse_player.h"

namespace velorn {

// Plays the speller's sound files synchronously, each to its last sample, on
// the session's sound server. A file that cannot be decoded plays the default
// sound instead, as a missing one does. While it plays or pauses the window
// keeps painting but user input is swallowed, except Esc, which asks the
// speller to stop. Every wait is bounded: with no sound server a sound returns
// at once, and a sound is given up after its own length and a margin.
// Where the program in `programDir` finds its shipped sounds: the installed
// data folder beside it (BIN/../share/velorn/sounds). A program in a build
// tree (a CMakeCache.txt in its folder or up to three above) takes the copy
// the build puts at the top of that tree in the same layout. Anywhere else
// the installed folder is the answer even when it is missing, so that no
// other folder is ever read.
std::filesystem::path ShippedSoundsFor(const std::filesystem::path& programDir);

class QtSoundOutput : public QObject, public SoundOutput {
 public:
  // `shippedDirectory` holds the program's own sounds and default.wav, used
  // when the current directory has no file of the name asked for.
  explicit QtSoundOutput(std::filesystem::path shippedDirectory);
  ~QtSoundOutput() override;

  void play(const std::string& fileName) override;
  void wait(int milliseconds) override;
  bool stopRequested() override { return stopRequested_; }

  // Plays one sound file, or the default sound when it cannot be decoded;
  // false when nothing could be played (no sound server).
  bool playFile(const std::filesystem::path& path);

  // The directory of the shipped sounds for the running program:
  // ShippedSoundsFor(the folder of its executable).
  static std::filesystem::path defaultShippedDirectory();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool playDefaultSound();

  std::filesystem::path shippedDirectory_;
  PulsePlayer player_;
  bool stopRequested_ = false;
};

}  // namespace velorn
