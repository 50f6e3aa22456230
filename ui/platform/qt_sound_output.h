#pragma once

#include <QObject>
#include <QString>
#include <filesystem>

#include "speller/speller.h"

namespace velorn {

// Plays the speller's WAV files synchronously. While it plays or pauses the
// window keeps painting but user input is swallowed, except Esc, which asks
// the speller to stop. Every wait is bounded: with no audio device a sound
// returns at once, and a sound that never reports its end is given up after
// its own length and a margin.
class QtSoundOutput : public QObject, public SoundOutput {
 public:
  // `shippedDirectory` holds the program's own sounds and default.wav, used
  // when the current directory has no file of the name asked for.
  explicit QtSoundOutput(std::filesystem::path shippedDirectory);
  ~QtSoundOutput() override;

  void play(const std::string& fileName) override;
  void wait(int milliseconds) override;
  bool stopRequested() override { return stopRequested_; }

  // Plays one WAV file and returns when it has ended; false at once when it
  // cannot be played (no audio device, not a PCM WAV, missing).
  static bool playFileSync(const QString& path);
  // Length of a PCM WAV file from its header, in milliseconds; 0 if unreadable.
  static int wavDurationMs(const QString& path);

  // The directory of the shipped sounds: beside an installed program, else
  // the source tree's.
  static std::filesystem::path defaultShippedDirectory();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::filesystem::path shippedDirectory_;
  bool stopRequested_ = false;
};

}  // namespace velorn
