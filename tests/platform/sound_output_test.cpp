#include "ui/platform/qt_sound_output.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMediaDevices>
#include <QTimer>
#include <fstream>

#include "temp_dir.h"

namespace velorn {
namespace {

const std::filesystem::path kShipped = VELORN_SOURCE_SOUNDS;

TEST(QtSoundOutput, ReadsTheLengthOfShippedSounds) {
  for (const char* name : {"A.wav", "C.wav", "G.wav", "T.wav", "N.wav", "default.wav"}) {
    SCOPED_TRACE(name);
    const int ms = QtSoundOutput::wavDurationMs(QString::fromStdString((kShipped / name).string()));
    EXPECT_GT(ms, 50);
    EXPECT_LT(ms, 1000);
  }
  testing::TempDir dir;
  std::ofstream(dir / "fake.wav") << "not a sound";
  EXPECT_EQ(QtSoundOutput::wavDurationMs(QString::fromStdString((dir / "fake.wav").string())), 0);
  EXPECT_EQ(QtSoundOutput::wavDurationMs("/nonexistent.wav"), 0);
}

TEST(QtSoundOutput, WithoutAnAudioDeviceASoundReturnsAtOnce) {
  if (!QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "this machine has an audio device";
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(QtSoundOutput::playFileSync(QString::fromStdString((kShipped / "A.wav").string())));
  QtSoundOutput output(kShipped);
  output.play("A.wav");
  output.play("\r.wav");             // no file can have this name: the default sound
  EXPECT_LT(clock.elapsed(), 2000);  // not the endless wait of a sound that never ends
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
