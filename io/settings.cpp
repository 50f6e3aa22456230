/*
 * Reads and writes the three option texts as a small text file. A line's position, not its key,
 * ties it to a field, so SaveSettings must keep the order in which LoadSettings reads.
 */
#include "io/settings.h"

#include "io/text_file.h"

namespace velorn {

std::string SettingValue(std::string_view line) {
  const std::size_t equals = line.find('=');
  // Only the first "=" divides: "a=1=2" gives "1=2".
  if (equals != std::string_view::npos) line.remove_prefix(equals + 1);
  return std::string(line.substr(0, kSettingValueLimit));
}

bool LoadSettings(const std::filesystem::path& file,
                  const std::function<void(OptionsField field, std::string text)>& setField) {
  if (!FileExists(file)) return false;
  TextFileReader reader(file, kMaxSettingsBytes, kSettingsTooLarge);
  reader.readLine();
  for (std::size_t index = 0; index < kOptionsFieldCount; ++index) {
    setField(static_cast<OptionsField>(index), SettingValue(reader.readLine()));
  }
  return true;
}

void SaveSettings(const std::filesystem::path& file,
                  const std::array<std::string, kOptionsFieldCount>& texts) {
  TextFileWriter writer(file, TextFileWriter::Mode::replace);
  writer.writeLine("[reader]");
  for (std::size_t index = 0; index < kOptionsFieldCount; ++index) {
    // Written uncut: a text of 25 characters comes back as its first 20 on the next load.
    writer.writeLine(std::string(kOptionsKeys[index]) + "=" + texts[index]);
  }
  writer.close();
}

}  // namespace velorn
