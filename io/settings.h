#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velorn {

// The settings file, relative to the directory current when it is read or
// written.
inline constexpr std::string_view kSettingsFileName = "velorn.ini";

// The three edit fields of the Options dialog that hold the speller settings:
// delay between bases (ms), group size (positions), delay between groups (ms).
enum class OptionsField { Edit1, Edit2, Edit3 };
inline constexpr std::size_t kOptionsFieldCount = 3;

// Their texts before the settings file is read, and their keys in the file.
inline constexpr std::array<std::string_view, kOptionsFieldCount> kOptionsDefaults = {"0", "3",
                                                                                      "1500"};
inline constexpr std::array<std::string_view, kOptionsFieldCount> kOptionsKeys = {
    "delay_between_bases", "group_every_bases", "delay_between_group"};

// A real settings file is a few dozen bytes; a larger one is refused unread.
inline constexpr std::uint64_t kMaxSettingsBytes = 1 << 20;
inline constexpr std::string_view kSettingsTooLarge =
    "File too large for a settings file: more than 1 MB";

// A value in the file is cut to this many characters when read.
inline constexpr std::size_t kSettingValueLimit = 20;

// The value a line of the file gives: the text after its first "=", or the
// whole line when it has none, cut to kSettingValueLimit characters.
std::string SettingValue(std::string_view line);

// Reads the file by line position: line 1 is skipped, lines 2, 3 and 4 go to
// Edit1, Edit2 and Edit3 whatever keys they carry, a missing line gives the
// empty text, later lines are ignored. Each field is handed to `setField` as
// soon as its line is read, so when a read fails (PlatformError) the fields
// set before keep their new texts. Returns false, setting nothing, when no
// such file exists (a directory of that name does not count). A device, FIFO
// or socket of that name, or a file of more than kMaxSettingsBytes, is refused
// with an error before anything is set.
bool LoadSettings(const std::filesystem::path& file,
                  const std::function<void(OptionsField field, std::string text)>& setField);

// Writes "[reader]" and the three key lines with the texts unchanged. The old
// file stays intact until the new one is complete; throws PlatformError.
void SaveSettings(const std::filesystem::path& file,
                  const std::array<std::string, kOptionsFieldCount>& texts);

}  // namespace velorn
