// The settings file: read by position, each value at most 20 bytes, and what
// is read is saved and read back unchanged.
#include <array>
#include <cstdint>
#include <filesystem>

#include "fuzz_support.h"
#include "io/settings.h"

using namespace velorn;
using namespace velorn::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = AsText(data, size);
  const MemoryFile file(bytes);
  // The filler exposes a field the loader never reports, since it would stay "unset" where the
  // file says otherwise.
  std::array<std::string, kOptionsFieldCount> texts = {"unset", "unset", "unset"};
  const auto set = [&](OptionsField field, std::string text) {
    texts[static_cast<std::size_t>(field)] = std::move(text);
  };
  VELORN_FUZZ_CHECK(LoadSettings(file.path(), set));
  const std::vector<std::string> lines = ReferenceLines(bytes);
  for (std::size_t i = 0; i < kOptionsFieldCount; ++i) {
    const std::string line = i + 1 < lines.size() ? lines[i + 1] : std::string();
    VELORN_FUZZ_CHECK(texts[i] == SettingValue(line));
    VELORN_FUZZ_CHECK(texts[i].size() <= kSettingValueLimit);
  }

  const std::filesystem::path scratch = ScratchDir() / "velorn.ini";
  SaveSettings(scratch, texts);
  std::array<std::string, kOptionsFieldCount> again;
  LoadSettings(scratch, [&](OptionsField field, std::string text) {
    again[static_cast<std::size_t>(field)] = std::move(text);
  });
  VELORN_FUZZ_CHECK(again == texts);
  return 0;
}
