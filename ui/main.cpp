// The program velorn: start-up in the order the windows depend on.

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QDBusConnection>
#include <QScreen>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "dialogs/u_info.h"
#include "dialogs/u_options.h"
#include "dialogs/unit2.h"
#include "ui/application.h"
#include "ui/qt_user_dialogs.h"
#include "ui/screenshots.h"
#include "ui/velorn.h"

#ifndef VELORN_VERSION
#define VELORN_VERSION "0"
#endif

namespace {

constexpr const char* kHelp =
    "Usage: velorn [FILE.oli | SEQUENCE]\n"
    "The desktop calculator for PCR primers and hybridisation probes.\n"
    "\n"
    "  FILE.oli   open this oligo document at start-up (an argument whose\n"
    "             upper-cased text contains .OLI)\n"
    "  SEQUENCE   any other argument: the sequence of the Oligo analysis page\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Only the first argument counts. Qt's own options (-style NAME,\n"
    "-platform NAME, ...) are accepted too. The same figures on the command\n"
    "line: velorn-calc --help. Manual: velorn(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before Qt starts, so they need no display. Only as the first
  // argument, the one that counts; anywhere else they are a sequence as before.
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("velorn " VELORN_VERSION "\n", stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // A write past the file-size limit then fails with EFBIG and reaches the
  // error box, instead of the signal ending the program mid-save.
  std::signal(SIGXFSZ, SIG_IGN);
  const bool userStyle = velorn::UserChoosesStyle(argc, argv);
  // Reading the font configuration is a third of the start-up's work, and
  // Qt does it only once the application exists and asks for a font; read
  // it meanwhile, while Qt loads its platform plugin and waits on the
  // display. fontconfig keeps the first configuration loaded, so Qt then
  // finds it read and the same fonts come out.
  std::thread fontConfiguration([] { FcInit(); });
  QApplication app(argc, argv);
  // The menu bar asks the session bus whether a global menu is offered, and
  // the first use of the bus connects to it (without a bus, D-Bus first
  // tries to start one: a process and a search of PATH). Connect on a thread
  // of its own while the window is built: the menu bar then finds the
  // connection made, or waits for it as it did before.
  std::thread sessionBus([] { QDBusConnection::sessionBus(); });
  fontConfiguration.join();
  velorn::SetUpApplication(userStyle, velorn::ProgramIconAt::mainWindowMade);

  // A developer's option, not a document argument: grab the window's states.
  const bool developerOption = argc >= 2 && std::strcmp(argv[1], "--screenshots") == 0;
  const char* screenshots = developerOption && argc == 3 ? argv[2] : nullptr;
  // Only the first argument counts (QApplication has taken out its own).
  std::optional<std::string> firstArgument;
  if (argc >= 2 && !developerOption) firstArgument = argv[1];

  velorn::QtUserDialogs dialogs;
  // Form1 comes first and so is the main window; its creation runs `create`
  // before the other windows exist. They are children of Form1, so they go
  // with it.
  // The pages not shown at the start take their fonts when first shown.
  velorn::TForm1 Form1(dialogs, nullptr, firstArgument, velorn::TForm1::PageSetUp::atFirstShowing);
  sessionBus.join();
  if (screenshots) {
    // The screenshots show every window, so all of them exist from the start.
    new velorn::TAboutBox(&Form1);
    new velorn::Tinfo(&Form1);
    new velorn::Toptions(&Form1);
  } else {
    // Made at their first use: the window paints sooner.
    Form1.makeDialogsOnFirstUse();
  }

  // Centred on the screen when first shown.
  Form1.adjustSize();
  if (const QScreen* screen = Form1.screen()) {
    Form1.move(screen->availableGeometry().center() - Form1.rect().center());
  }
  // Its native window first, then the icon: the icon goes to the display
  // once, and is there when the window maps.
  Form1.winId();
  velorn::SetProgramIcon();
  Form1.show();
  if (screenshots) {
    return velorn::WriteScreenshots(Form1, QString::fromLocal8Bit(screenshots)) ? 0 : 1;
  }
  return app.exec();
}
