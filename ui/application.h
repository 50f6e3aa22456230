#pragma once

#include <QIcon>
#include <functional>

namespace velorn {

// When the program's icon becomes every window's: at the set-up, or once
// the main window's native window exists (see SetProgramIcon).
enum class ProgramIconAt { setUp, mainWindowMade };

// What the program, its tests and its benchmarks set up once the
// QApplication exists: the application name (the caption of the plain
// message boxes and the error report), the desktop file, the icon (unless
// `icon` leaves it for later), the widget style, and a proportional face for
// the menus, message boxes and file dialogs when the desktop's default face
// is monospace. `keepStyle` leaves a style the user chose with -style or
// QT_STYLE_OVERRIDE alone.
void SetUpApplication(bool keepStyle = false, ProgramIconAt icon = ProgramIconAt::setUp);

// Makes the program's icon every window's. A top-level window made while the
// application has an icon hands it to the display twice (at its native
// window's creation, and again as the widget's); the program calls this once
// its main window's native window exists and before it is shown, so the
// icon's pixels go to the display once and are there when the window maps.
void SetProgramIcon();

// An icon made by `make` at the first question about its pictures (a
// paint, a pixmap, its sizes, whether it is null): a control that is not
// shown at start-up decodes no picture before the window paints. It shows
// exactly what `make`'s icon shows.
QIcon IconOnFirstUse(std::function<QIcon()> make);

// Whether the command line or the environment chooses a widget style.
bool UserChoosesStyle(int argc, char** argv);

}  // namespace velorn
