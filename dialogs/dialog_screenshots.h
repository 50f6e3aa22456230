#pragma once

#include <QString>

class QWidget;

namespace velorn {

// Writes a PNG of each of the three dialogs that are children of `owner`
// (the Options dialog once per page) into `directory`, named with the
// prefix 6- to 9-. The dialogs stay hidden and keep their state. Returns
// false if a dialog is missing or a picture could not be written.
bool WriteDialogScreenshots(QWidget& owner, const QString& directory);

}  // namespace velorn
