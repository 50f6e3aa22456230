#include "ui/platform/qt_sound_output.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <thread>

#include "files.h"
#include "sound_server.h"
#include "temp_dir.h"
#include "ui/platform/sound_source.h"

namespace velorn {
namespace {

using namespace std::chrono_literals;
using testing::HeardSound;

const std::filesystem::path kShipped = VELORN_SOURCE_SOUNDS;

// A pure tone of `lengthMs` written in the given libsndfile format.
void WriteTone(const std::filesystem::path& path, int format, int rate, int channels,
               double frequency, int lengthMs) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(nullptr, file) << sf_strerror(nullptr);
  const int frames = rate * lengthMs / 1000;
  std::vector<short> samples;
  for (int i = 0; i < frames; ++i) {
    const double value = 0.5 * std::sin(2 * std::numbers::pi * frequency * i / rate);
    for (int c = 0; c < channels; ++c) samples.push_back(static_cast<short>(value * 32767));
  }
  EXPECT_EQ(frames, sf_writef_short(file, samples.data(), frames));
  sf_close(file);
}

// What a sound file sounds like by itself, measured as a recording is.
HeardSound Measure(SoundSource& sound) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(sound.frames() * sound.channels()));
  samples.resize(sound.read(samples.data(), static_cast<std::size_t>(sound.frames())) *
                 static_cast<std::size_t>(sound.channels()));
  const auto heard = testing::FindSounds(samples, sound.sampleRate());
  return heard.size() == 1 ? heard.front() : HeardSound{};
}

std::string Describe(const std::vector<HeardSound>& sounds) {
  std::ostringstream out;
  for (const HeardSound& s : sounds) {
    out << "  at " << std::lround(s.startMs) << " ms: " << std::lround(s.lengthMs) << " ms of "
        << std::lround(s.frequencyHz) << " Hz\n";
  }
  return out.str();
}

class FixedSettings : public SpellerSettings {
 public:
  explicit FixedSettings(std::map<SpellerSetting, std::string> texts) : texts_(std::move(texts)) {}
  std::string settingText(SpellerSetting setting) override { return texts_.at(setting); }

 private:
  std::map<SpellerSetting, std::string> texts_;
};

class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(SoundSource, DecodesTheShippedSoundsAndRefusesWhatIsNoSound) {
  for (const char* name : {"A.wav", "C.wav", "G.wav", "T.wav", "N.wav", "default.wav"}) {
    SCOPED_TRACE(name);
    const auto sound = OpenSoundFile(kShipped / name);
    ASSERT_NE(nullptr, sound);
    EXPECT_GT(sound->durationMs(), 50);
    EXPECT_LT(sound->durationMs(), 1000);
  }
  testing::TempDir dir;
  testing::WriteBytes(dir / "text.wav", "not a sound");
  const std::string whole = testing::ReadBytes(kShipped / "A.wav");
  testing::WriteBytes(dir / "header-cut.wav", whole.substr(0, 30));
  testing::WriteBytes(dir / "empty.wav", "");
  for (const char* name : {"text.wav", "header-cut.wav", "empty.wav", "missing.wav"}) {
    EXPECT_EQ(nullptr, OpenSoundFile(dir / name)) << name;
  }
  // Cut inside its data, a file gives what it still holds.
  testing::WriteBytes(dir / "data-cut.wav", whole.substr(0, whole.size() / 2));
  const auto cut = OpenSoundFile(dir / "data-cut.wav");
  ASSERT_NE(nullptr, cut);
  EXPECT_NEAR(OpenSoundFile(kShipped / "A.wav")->durationMs() / 2.0, cut->durationMs(), 5);
}

TEST(SoundSource, TheBuiltInBeepIsTheShippedDefaultSound) {
  const HeardSound beep = Measure(*DefaultBeep());
  const HeardSound shipped = Measure(*OpenSoundFile(kShipped / "default.wav"));
  EXPECT_NEAR(shipped.lengthMs, beep.lengthMs, 15);
  EXPECT_NEAR(shipped.frequencyHz, beep.frequencyHz, 30);
}

// An installed program reads its sounds from the data folder beside it and
// from no other; one in a build tree from that tree's copy, found from where
// the program lies (no build path is compiled in).
TEST(ShippedSounds, AreLookedForBesideTheProgramOnly) {
  namespace fs = std::filesystem;
  testing::TempDir root;
  const fs::path installed = root / "usr";
  fs::create_directories(installed / "bin");
  fs::create_directories(installed / "share/velorn/sounds");
  EXPECT_EQ(fs::canonical(installed / "share/velorn/sounds"),
            fs::canonical(ShippedSoundsFor(installed / "bin")));

  // A build tree: CMakeCache.txt at its top, programs two levels down.
  const fs::path build = root / "build";
  fs::create_directories(build / "tests/ui");
  fs::create_directories(build / "share/velorn/sounds");
  testing::WriteBytes(build / "CMakeCache.txt", "");
  EXPECT_EQ(fs::canonical(build / "share/velorn/sounds"),
            fs::canonical(ShippedSoundsFor(build / "tests/ui")));

  // Elsewhere, without either: the data folder beside it, missing as it is.
  const fs::path alone = root / "opt/velorn/bin";
  fs::create_directories(alone);
  EXPECT_EQ(alone / ".." / "share/velorn/sounds", ShippedSoundsFor(alone));

  // The test's own build: the tree's copy of the shipped sounds.
  EXPECT_TRUE(fs::exists(QtSoundOutput::defaultShippedDirectory() / "A.wav"));
}

TEST(QtSoundOutput, WithoutASoundServerEverySoundReturnsAtOnce) {
  testing::TempDir dir;
  const char* previous = std::getenv("PULSE_SERVER");
  const std::string saved = previous ? previous : "";
  setenv("PULSE_SERVER", ("unix:" + (dir / "no-server").string()).c_str(), 1);
  QElapsedTimer clock;
  clock.start();
  {
    QtSoundOutput output(kShipped);
    EXPECT_FALSE(output.playFile(kShipped / "A.wav"));
    for (const char* name : {"A.wav", "C.wav", "\r.wav", "G.wav", "T.wav"}) output.play(name);
  }
  EXPECT_LT(clock.elapsed(), 1000);  // the connection is tried once, and fails fast
  if (previous) {
    setenv("PULSE_SERVER", saved.c_str(), 1);
  } else {
    unsetenv("PULSE_SERVER");
  }
}

// The speller on a real sound server, heard on the sink's monitor: every
// sound whole and in order, the pauses of the settings between them, and the
// default sound for a file that is no sound.
TEST(QtSoundOutput, TheSpellerIsHeardWholeInOrderWithThePausesOfItsSettings) {
  testing::SoundServer server;
  if (!server.failure().empty()) GTEST_SKIP() << server.failure();
  // libsndfile pads the last block of an MS ADPCM file with noise; sox does not.
  if (!testing::ProgramInstalled("sox")) GTEST_SKIP() << "sox is not installed";
  testing::TempDir dir;
  WriteTone(dir / "A.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 440, 250);
  WriteTone(dir / "C.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1, 660, 350);
  ASSERT_EQ(0, std::system(("sox -n -r 22050 -c 1 -e ms-adpcm '" + (dir / "g.wav").string() +
                            "' synth 0.2 sine 1200 vol 0.5")
                               .c_str()));
  WriteTone(dir / "K.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 44100, 2, 300, 150);
  testing::WriteBytes(dir / "T.wav", "not a sound but a text file named T.wav");
  testing::WriteBytes(dir / "N.wav",
                      testing::ReadBytes(dir / "A.wav").substr(0, 30));  // cut in its header
  const HeardSound beep = Measure(*OpenSoundFile(kShipped / "default.wav"));

  // Delay 100 ms after each sound; after every third position 400 ms more.
  FixedSettings settings({{SpellerSetting::delayBetweenBases, "100"},
                          {SpellerSetting::groupSize, "3"},
                          {SpellerSetting::delayBetweenGroups, "400"}});
  struct Expected {
    const char* what;
    double lengthMs, frequencyHz, pauseAfterMs;
  };
  const std::vector<Expected> expected = {
      {"A: 16-bit PCM", 250, 440, 100},
      {"C: mu-law", 350, 660, 100},
      {"g: MS ADPCM", 200, 1200, 100 + 400},
      {"T: a text file, the default sound", beep.lengthMs, beep.frequencyHz, 100},
      {"N: cut in its header, the default sound", beep.lengthMs, beep.frequencyHz, 100},
      {"K: stereo IMA ADPCM at 44.1 kHz", 150, 300, 100 + 400},
      {"line feed: no file, the default sound", beep.lengthMs, beep.frequencyHz, 100},
  };

  server.startRecording();
  std::this_thread::sleep_for(300ms);
  {
    InDirectory inDir(dir.path());
    QtSoundOutput output(kShipped);
    SpellText("ACgTNK\n", settings, output);
  }
  std::this_thread::sleep_for(300ms);
  const std::vector<HeardSound> heard =
      testing::FindSounds(server.stopRecording(), testing::SoundServer::kRecordRate);

  ASSERT_EQ(expected.size(), heard.size()) << Describe(heard);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].what);
    // Whole: not a sample short, and not drawn out.
    EXPECT_NEAR(expected[i].lengthMs, heard[i].lengthMs, 20) << Describe(heard);
    EXPECT_NEAR(expected[i].frequencyHz, heard[i].frequencyHz, expected[i].frequencyHz * 0.05);
    if (i + 1 < expected.size()) {
      const double pause = heard[i + 1].startMs - (heard[i].startMs + heard[i].lengthMs);
      // The next sound waits for this one's end, then the pause; opening the
      // next stream may add a little.
      EXPECT_GE(pause, expected[i].pauseAfterMs - 15) << Describe(heard);
      EXPECT_LE(pause, expected[i].pauseAfterMs + 100) << Describe(heard);
    }
  }
}

// A server that stops answering holds a sound no longer than its bounds:
// the connection's time, the sound's length and the margin.
TEST(QtSoundOutput, AServerThatHangsHoldsASoundOnlyForItsBound) {
  testing::SoundServer server;
  if (!server.failure().empty()) GTEST_SKIP() << server.failure();
  QtSoundOutput output(kShipped);
  ASSERT_TRUE(output.playFile(kShipped / "A.wav"));  // connected
  const auto length = std::chrono::milliseconds(OpenSoundFile(kShipped / "A.wav")->durationMs());
  server.freeze();
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(output.playFile(kShipped / "A.wav"));
  const auto bound = PulsePlayer::kConnectTimeout + length + PulsePlayer::kMargin;
  EXPECT_LT(clock.elapsed(), (bound + 1000ms).count());
  EXPECT_GE(clock.elapsed(), PulsePlayer::kMargin.count()) << "it gave up before the margin";
  // The rest of the spelling does not wait for it again.
  clock.restart();
  output.play("C.wav");
  output.play("\r.wav");
  EXPECT_LT(clock.elapsed(), 500);
  server.thaw();
}

TEST(QtSoundOutput, SwallowsInputWhileItSpeaksAndStopsOnEscape) {
  QLineEdit field;
  field.show();
  field.setFocus();
  {
    QtSoundOutput output(kShipped);
    QTimer::singleShot(10, &field, [&] {
      QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
      QApplication::sendEvent(&field, &letter);
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&field, &escape);
    });
    QElapsedTimer clock;
    clock.start();
    output.wait(20000);
    EXPECT_TRUE(output.stopRequested());
    EXPECT_LT(clock.elapsed(), 10000);  // Esc ended the pause long before its end
  }
  EXPECT_EQ(field.text(), "");
  // Once the speller is done, typing reaches the field again.
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
  QApplication::sendEvent(&field, &letter);
  EXPECT_EQ(field.text(), "b");
}

}  // namespace
}  // namespace velorn
