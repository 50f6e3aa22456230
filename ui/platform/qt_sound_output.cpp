#include "ui/platform/qt_sound_output.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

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
    : shippedDirectory_(std::move(shippedDirectory)) {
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
  return true;
}

void QtSoundOutput::play(const std::string& fileName) {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  const auto found = FindSoundFile(fileName, current, shippedDirectory_);
  const QString path = QString::fromStdString(found ? found->string()
                                                    : (shippedDirectory_ / "default.wav").string());
  playFileSync(path);
}

void QtSoundOutput::wait(int milliseconds) {
  // In short slices, so that Esc ends a long pause too.
  constexpr int kSlice = 50;
  for (int left = milliseconds; left > 0 && !stopRequested_; left -= kSlice) {
    runEventsFor(left < kSlice ? left : kSlice);
  }
}

int QtSoundOutput::wavDurationMs(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray head = file.read(12);
  if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return 0;
  quint32 byteRate = 0;
  quint16 format = 0;
  for (;;) {
    const QByteArray chunk = file.read(8);
    if (chunk.size() < 8) return 0;
    const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
    if (chunk.startsWith("fmt ")) {
      const QByteArray fmt = file.read(size);
      if (fmt.size() < 16) return 0;
      format = qFromLittleEndian<quint16>(fmt.constData());
      byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
    } else if (chunk.startsWith("data")) {
      if (format != 1 || byteRate == 0) return 0;  // PCM only: anything else never loads
      return static_cast<int>(static_cast<quint64>(size) * 1000 / byteRate);
    } else if (!file.seek(file.pos() + size + (size & 1))) {
      return 0;
    }
  }
}

bool QtSoundOutput::playFileSync(const QString& path) {
  const int ms = wavDurationMs(path);
  if (ms <= 0) return false;
  if (QMediaDevices::audioOutputs().isEmpty()) return false;  // it would "play" for ever
  QSoundEffect effect;
  effect.setSource(QUrl::fromLocalFile(path));
  QEventLoop loop;
  QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
    if (!effect.isPlaying()) loop.quit();
  });
  QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
    if (effect.status() == QSoundEffect::Error) loop.quit();
  });
  QTimer::singleShot(ms + 3000, &loop, &QEventLoop::quit);
  effect.play();
  loop.exec();
  return effect.status() == QSoundEffect::Ready;
}

std::filesystem::path QtSoundOutput::defaultShippedDirectory() {
  const std::filesystem::path installed =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / "share" /
      "velorn" / "sounds";
  std::error_code error;
  if (std::filesystem::is_directory(installed, error)) return installed;
  return VELORN_SOURCE_SOUNDS;
}

}  // namespace velorn
