/*
 * Plays sounds by file name and pauses between them while events keep running. play() looks the
 * name up and passes the file to player_, falling back on default.wav and then on a built-in beep.
 * From construction to destruction the object filters the whole application's events and swallows
 * user input; pressing Esc sets stopRequested_, which cuts wait() short and is not cleared again.
 */
#include "ui/platform/qt_sound_output.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

namespace velorn {
namespace {

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    // Shortcuts arrive as events of their own, so without this a menu accelerator could still
    // fire.
    case QEvent::Shortcut:
      return true;
    default:
      return false;
  }
}

// Runs events for `milliseconds`, input swallowed by the filter.
void runEventsFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

QtSoundOutput::QtSoundOutput(std::filesystem::path shippedDirectory)
    // While a sound plays the window paints; input goes to the filter below.
    : shippedDirectory_(std::move(shippedDirectory)),
      player_([] { QCoreApplication::processEvents(); }) {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

QtSoundOutput::~QtSoundOutput() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool QtSoundOutput::eventFilter(QObject* watched, QEvent* event) {
  if (!isUserInput(event->type())) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    stopRequested_ = true;
  }
  // Returning true keeps the event from its receiver; Esc is swallowed as well.
  return true;
}

void QtSoundOutput::play(const std::string& fileName) {
  std::error_code error;
  // The error_code form gives an empty path instead of throwing when the current directory cannot
  // be read.
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (const auto found = FindSoundFile(fileName, current, shippedDirectory_)) {
    playFile(*found);
  } else {
    playDefaultSound();
  }
}

void QtSoundOutput::wait(int milliseconds) {
  // In short slices, so that Esc ends a long pause too.
  constexpr int kSlice = 50;
  // wait(120) runs slices of 50, 50 and 20 ms; zero or a negative time returns at once.
  for (int left = milliseconds; left > 0 && !stopRequested_; left -= kSlice) {
    runEventsFor(left < kSlice ? left : kSlice);
  }
}

bool QtSoundOutput::playFile(const std::filesystem::path& path) {
  const std::unique_ptr<SoundSource> sound = OpenSoundFile(path);
  return sound ? player_.play(*sound) : playDefaultSound();
}

bool QtSoundOutput::playDefaultSound() {
  std::unique_ptr<SoundSource> sound = OpenSoundFile(shippedDirectory_ / "default.wav");
  if (!sound) sound = DefaultBeep();
  return player_.play(*sound);
}

std::filesystem::path ShippedSoundsFor(const std::filesystem::path& programDir) {
  const std::filesystem::path layout = std::filesystem::path("share") / "velorn" / "sounds";
  const std::filesystem::path installed = programDir / ".." / layout;
  std::error_code error;
  if (std::filesystem::is_directory(installed, error)) return installed;
  std::filesystem::path dir = programDir;
  // Looks in the program's folder and three above it. With CMakeCache.txt in /b, a program in
  // /b/ui/bin is matched on the third pass and gets /b/share/velorn/sounds.
  for (int up = 0; up <= 3 && !dir.empty(); ++up) {
    if (std::filesystem::is_regular_file(dir / "CMakeCache.txt", error)) return dir / layout;
    // The root is its own parent, so the climb ends there.
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return installed;
}

std::filesystem::path QtSoundOutput::defaultShippedDirectory() {
  return ShippedSoundsFor(QCoreApplication::applicationDirPath().toStdString());
}

}  // namespace velorn
