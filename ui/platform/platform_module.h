#pragma once

// The entry points of the printing and sound module (velorn_platform.so).
// The program loads it on first use (ui/platform_loader.h), so that the
// libraries of printing (Qt's print support, CUPS with its TLS) and sound
// (libsndfile, PulseAudio) are not loaded at every start. Each returns a new
// object the caller owns; a failure throws PlatformError.

namespace velorn {
class PrintTarget;
class SoundOutput;
}  // namespace velorn

extern "C" {
// The system's default printer.
velorn::PrintTarget* velorn_platform_print_target();
// The session's sound server, with the program's shipped sounds.
velorn::SoundOutput* velorn_platform_sound_output();
}

// The names the loader looks up.
inline constexpr const char* kPrintTargetEntry = "velorn_platform_print_target";
inline constexpr const char* kSoundOutputEntry = "velorn_platform_sound_output";
