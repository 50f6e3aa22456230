#pragma once

// Where the Primer check window keeps what outlives a run: its conditions,
// geometry and flag rules in QSettings' user scope (never velorn.ini), and
// its last rows in a file beside them.
//
// QSettings reads its file with none of our readers' guards: a FIFO there
// would block the window for good, a huge file would take seconds and
// gigabytes. So the file is checked as our readers check theirs (a regular
// file, at most kMaxSettingsBytes) before QSettings may touch it; a file that
// fails is renamed out of the way and the defaults are used. A failure to
// write the settings is reported once a run, never silently dropped.

#include <QString>
#include <filesystem>
#include <memory>

class QSettings;

namespace velorn {
class UserDialogs;
}

namespace velorn::primer_check {

// The folder of the user's configuration that QSettings' user scope uses
// (QSettings::setPath moves it, as the tests do), and the window's files in it.
std::filesystem::path ConfigurationFolder();
std::filesystem::path SettingsFilePath();  // <folder>/Velorn/primer-check.ini
std::filesystem::path RowsFilePath();      // <folder>/Velorn/primer-check-rows.tsv

class WindowSettings {
 public:
  explicit WindowSettings(UserDialogs& dialogs) : dialogs_(dialogs) {}

  // The settings, once the file passed its check (the first call checks it
  // and reports a file set aside, through the dialogs). nullptr when a bad
  // file could not be set aside: the defaults are then used and nothing is
  // kept for this run.
  std::unique_ptr<QSettings> open();
  // Writes the settings to disk and reports the first failure of the run.
  void sync(QSettings& store);
  // The first failure of the run to keep something (settings or rows) is
  // shown once; later ones are not repeated.
  void reportSaveFailure(const QString& what, const QString& why);

 private:
  void checkFile();

  UserDialogs& dialogs_;
  bool checked_ = false;
  bool usable_ = true;
  bool failureReported_ = false;
};

}  // namespace velorn::primer_check
