/*
 * Loads a shared library at run time and asks it for printer and sound objects, so the program
 * itself starts without it. Both loaders go through make(), which takes the handle from module()
 * and looks up a factory by name. The library's place comes from PlatformModuleFor, which prefers
 * an installed copy to one in a build tree.
 */
#include "ui/platform_loader.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <mutex>
#include <string>

#include "core/errors.h"
#include "ui/platform/platform_module.h"

#ifndef VELORN_LIBDIR
#define VELORN_LIBDIR "lib"
#endif

namespace velorn {
namespace {

constexpr const char* kModuleName = "velorn_platform.so";

// The module's handle, opened once; it is never closed, since the objects
// it made and the Qt plugins it loaded may outlive any one use.
void* module() {
  static void* handle = nullptr;
  static std::string failure;
  static std::once_flag once;
  // Runs once for all threads. A failure is kept too: later calls throw the same message and do
  // not try again until the program restarts.
  std::call_once(once, [] {
    const std::filesystem::path path =
        PlatformModuleFor(QCoreApplication::applicationDirPath().toStdString());
    // RTLD_NOW resolves every function symbol here, so an unmet dependency fails with a reason
    // instead of at a later call.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = dlerror();
      failure = "Printing and sound are not available: " + std::string(reason ? reason : "");
    }
  });
  if (!handle) throw PlatformError(failure);
  return handle;
}

template <class Made>
std::unique_ptr<Made> make(const char* entry) {
  using Factory = Made* (*)();
  // dlsym knows no types: the entry must really be a function without arguments that returns a
  // Made*, whose ownership passes to the caller.
  auto factory = reinterpret_cast<Factory>(dlsym(module(), entry));
  if (!factory) {
    throw PlatformError("Printing and sound are not available: " + std::string(entry) +
                        " is missing");
  }
  return std::unique_ptr<Made>(factory());
}

}  // namespace

std::filesystem::path PlatformModuleFor(const std::filesystem::path& programDir) {
  const std::filesystem::path layout =
      std::filesystem::path(VELORN_LIBDIR) / "velorn" / "modules" / kModuleName;
  const std::filesystem::path installed = programDir / ".." / layout;
  std::error_code error;
  if (std::filesystem::is_regular_file(installed, error)) return installed;
  std::filesystem::path dir = programDir;
  // Looks in programDir and up to three folders above. The error_code overload makes an unreadable
  // folder count as "no", without throwing.
  for (int up = 0; up <= 3 && !dir.empty(); ++up) {
    if (std::filesystem::is_regular_file(dir / "CMakeCache.txt", error)) return dir / layout;
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return installed;
}

std::unique_ptr<PrintTarget> LoadPrintTarget() {
  return make<PrintTarget>(kPrintTargetEntry);
}

std::unique_ptr<SoundOutput> LoadSoundOutput() {
  return make<SoundOutput>(kSoundOutputEntry);
}

}  // namespace velorn
