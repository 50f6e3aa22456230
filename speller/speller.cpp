/*
 * Spells a text through a SoundOutput, one sound per character with pauses between, and finds the
 * sound files on disk. SpellText only names the sound; FindSoundFile turns such a name into a
 * path, trying one directory and then the other.
 */
#include "speller/speller.h"

#include <system_error>

#include "core/cp1252.h"
#include "core/numbers.h"

namespace velorn {
namespace {

int readSetting(SpellerSettings& settings, SpellerSetting setting) {
  return ReadStrictInteger(settings.settingText(setting));
}

void pause(SoundOutput& output, int milliseconds) {
  if (milliseconds > 0) output.wait(milliseconds);
}

bool fitsWindowsFileName(std::string_view name) {
  for (char c : name) {
    // Unsigned, since a signed byte above 0x7F would be negative and fail the test for control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (std::string_view(R"(/\:*?"<>|)").find(c) != std::string_view::npos) return false;
  }
  return !name.empty();
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

std::optional<std::filesystem::path> findIn(const std::filesystem::path& directory,
                                            const std::string& name) {
  std::error_code error;
  const std::filesystem::path exact = directory / name;
  // The exact spelling wins when both g.wav and G.wav exist. The error codes make an unreadable
  // directory count as having no file instead of throwing.
  if (std::filesystem::is_regular_file(exact, error)) return exact;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    if (equalIgnoringAsciiCase(it->path().filename().string(), name) &&
        it->is_regular_file(error)) {
      return it->path();
    }
  }
  return std::nullopt;
}

}  // namespace

void SpellText(std::string_view text, SpellerSettings& settings, SoundOutput& output) {
  for (std::size_t position = 1; position <= text.size(); ++position) {
    const char c = text[position - 1];
    if (c != ' ') {
      output.play(SoundFileName(c));
      if (output.stopRequested()) return;
      pause(output, readSetting(settings, SpellerSetting::delayBetweenBases));
      if (output.stopRequested()) return;
    }
    // Read at blanks too. With "AC GT" and a size of 3, the pause falls on the blank at position
    // 3.
    const int groupSize = readSetting(settings, SpellerSetting::groupSize);
    // In 64 bits, so that the magnitude of the most negative int is no overflow.
    const long long every = groupSize < 0 ? -static_cast<long long>(groupSize) : groupSize;
    // The test for 0 comes first, as the remainder would divide by it.
    if (every != 0 && static_cast<long long>(position) % every == 0) {
      pause(output, readSetting(settings, SpellerSetting::delayBetweenGroups));
      if (output.stopRequested()) return;
    }
  }
}

std::string SoundFileName(char c) {
  return std::string(1, c) + ".wav";
}

std::optional<std::filesystem::path> FindSoundFile(std::string_view fileName,
                                                   const std::filesystem::path& currentDirectory,
                                                   const std::filesystem::path& shippedDirectory) {
  // Checked before any path is built: joining "/.wav" to a directory would drop the directory.
  if (!fitsWindowsFileName(fileName)) return std::nullopt;
  const std::string name = Cp1252ToUtf8(fileName);
  if (auto found = findIn(currentDirectory, name)) return found;
  return findIn(shippedDirectory, name);
}

}  // namespace velorn
