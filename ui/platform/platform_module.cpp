/*
 * Hands out newly built printing and sound objects through two exported C symbols, so that they
 * can be looked up by plain name.
 */
#include "ui/platform/platform_module.h"

#include "ui/platform/qt_print_target.h"
#include "ui/platform/qt_sound_output.h"

extern "C" {

__attribute__((visibility("default"))) velorn::PrintTarget* velorn_platform_print_target() {
  return new velorn::QtPrintTarget();
}

__attribute__((visibility("default"))) velorn::SoundOutput* velorn_platform_sound_output() {
  return new velorn::QtSoundOutput(velorn::QtSoundOutput::defaultShippedDirectory());
}
}
