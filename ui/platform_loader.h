#pragma once

#include <filesystem>
#include <memory>

#include "io/printout.h"
#include "speller/speller.h"

namespace velorn {

// The window's printer and sound output, made by the printing and sound
// module, which is loaded the first time either is asked for and stays
// loaded. A module that cannot be found or loaded throws PlatformError
// naming it, so the user sees why nothing was printed or heard.
std::unique_ptr<PrintTarget> LoadPrintTarget();
std::unique_ptr<SoundOutput> LoadSoundOutput();

// Where the program in `programDir` finds the module: the installed library
// folder beside it (BIN/../LIBDIR/velorn/modules). A program in a build tree (a
// CMakeCache.txt in its folder or up to three above) takes the one the build
// puts at the top of that tree in the same layout. Anywhere else the
// installed place is the answer even when it is missing, so that no other
// folder is ever read.
std::filesystem::path PlatformModuleFor(const std::filesystem::path& programDir);

}  // namespace velorn
