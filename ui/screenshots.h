#pragma once

#include <QString>

namespace velorn {

class TForm1;

// Drives the shown window through the states worth seeing and writes a PNG of
// each into `directory` (1- to 5-), then one of each dialog that is a child of
// the window (6- to 9-), then the Primer check window (10- and 11-). Returns
// false if a picture could not be written.
bool WriteScreenshots(TForm1& form, const QString& directory);

}  // namespace velorn
