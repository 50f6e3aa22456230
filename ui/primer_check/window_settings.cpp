/*
 * Finds where the window's settings lie and hands out QSettings objects for them, warning the user
 * when they cannot be read or saved. The first open() runs checkFile(), which moves an unreadable
 * file aside before QSettings touches it; if even that fails, open() returns null from then on.
 * After writing, a caller passes the store to sync(), which reports a failure through
 * reportSaveFailure(). Three flags carry the state between calls: checked, usable, and failure
 * already reported.
 */
#include "ui/primer_check/window_settings.h"

#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#include "io/settings.h"
#include "io/text_file.h"
#include "ui/user_dialogs.h"

namespace velorn::primer_check {
namespace {

QString shown(const std::filesystem::path& path) {
  return QFile::decodeName(path.c_str());
}

// What our readers would say of the file, or "" when it may be read.
std::string fileProblem(const std::filesystem::path& file) {
  // A missing file is no problem: there is simply nothing to read yet.
  if (!FileExists(file)) return {};
  try {
    std::uint64_t size = 0;
    // The file is opened just to learn whether that works and how large it is; a size exactly at
    // the limit still passes.
    const int fd = OpenFileForReading(file, size);
    ::close(fd);
    if (size > kMaxSettingsBytes) return std::string(kSettingsTooLarge);
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return {};
}

// A free name beside the file that says why it was moved there.
std::filesystem::path asideName(const std::filesystem::path& file) {
  const std::string stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::filesystem::path candidate = file;
  candidate += ".unreadable-" + stamp;
  // The stamp counts whole seconds, so a second file within the same one ends in "-2". The name
  // must be free because rename would replace an existing file.
  for (int n = 2; FileExists(candidate) || std::filesystem::is_directory(candidate); ++n) {
    candidate = file;
    candidate += ".unreadable-" + stamp + "-" + std::to_string(n);
  }
  return candidate;
}

QString statusText(QSettings::Status status) {
  switch (status) {
    case QSettings::AccessError:
      return QStringLiteral("the file or its folder cannot be written");
    case QSettings::FormatError:
      return QStringLiteral("the file is not a settings file");
    case QSettings::NoError:
      break;
  }
  return {};
}

}  // namespace

std::filesystem::path ConfigurationFolder() {
  // A file name under a folder that does not exist: QSettings finds nothing
  // to read there, and its name says where the user scope lies.
  const QSettings probe(QSettings::IniFormat, QSettings::UserScope,
                        QStringLiteral(".velorn-path-probe"), QStringLiteral("probe"));
  // The probe's name is the folder, then .velorn-path-probe, then probe.ini; going up twice leaves
  // the folder.
  return std::filesystem::path(QFile::encodeName(probe.fileName()).toStdString())
      .parent_path()
      .parent_path();
}

std::filesystem::path SettingsFilePath() {
  // Must name the same file as the organization and application given to QSettings in open(), or
  // checkFile() would examine a different one.
  return ConfigurationFolder() / "Velorn" / "primer-check.ini";
}

std::filesystem::path RowsFilePath() {
  return ConfigurationFolder() / "Velorn" / "primer-check-rows.tsv";
}

void WindowSettings::checkFile() {
  checked_ = true;
  const std::filesystem::path file = SettingsFilePath();
  const std::string problem = fileProblem(file);
  if (problem.empty()) return;
  const std::filesystem::path aside = asideName(file);
  const QString why = QString::fromStdString(problem);
  const int renamed = std::rename(file.c_str(), aside.c_str());
  // Saved at once, since the calls that build the message may change errno. It means something
  // only when the rename failed.
  const int renameError = errno;
  if (renamed == 0) {
    dialogs_.showWarning(QStringLiteral("The Primer check settings %1 cannot be read (%2).\n"
                                        "The file was set aside as %3, and the default "
                                        "conditions are used.")
                             .arg(shown(file), why, shown(aside)));
    return;
  }
  // This warning already says that nothing will be kept, so the flag below silences later save
  // failures.
  usable_ = false;
  failureReported_ = true;
  dialogs_.showWarning(
      QStringLiteral("The Primer check settings %1 cannot be read (%2), nor set "
                     "aside (%3).\nThe default conditions are used, and no "
                     "setting is kept in this run.")
          .arg(shown(file), why, QString::fromStdString(FileErrorText(renameError))));
}

// The caller owns the result and must expect null, which means running on defaults without saving.
std::unique_ptr<QSettings> WindowSettings::open() {
  if (!checked_) checkFile();
  if (!usable_) return nullptr;
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("Velorn"), QStringLiteral("primer-check"));
}

void WindowSettings::sync(QSettings& store) {
  // QSettings writes lazily; syncing here brings a write error into status() while it can still be
  // reported.
  store.sync();
  if (store.status() == QSettings::NoError) return;
  reportSaveFailure(QFile::decodeName(QFile::encodeName(store.fileName())),
                    statusText(store.status()));
}

void WindowSettings::reportSaveFailure(const QString& what, const QString& why) {
  // Saving may fail again at later changes, but one warning is enough.
  if (failureReported_) return;
  failureReported_ = true;
  dialogs_.showWarning(QStringLiteral("The Primer check window cannot keep its settings and "
                                      "primers in %1 (%2).\nWhat you change in this run is not "
                                      "kept for the next one.")
                           .arg(what, why));
}

}  // namespace velorn::primer_check
