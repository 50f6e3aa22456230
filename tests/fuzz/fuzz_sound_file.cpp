// The sound-file lookup with any name the speller may ask for: a file found is
// always one of the two folders' own files, matched by name without regard to
// ASCII case, never a path that leaves them.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/cp1252.h"
#include "fuzz_support.h"
#include "speller/speller.h"

using namespace velorn;
using namespace velorn::fuzz;
namespace fs = std::filesystem;

namespace {

struct Folders {
  fs::path current, shipped;
};

const Folders& TestFolders() {
  static const Folders folders = [] {
    const fs::path root = ScratchDir();
    Folders f{root / "current", root / "shipped"};
    fs::create_directories(f.current / "sub");
    fs::create_directories(f.shipped);
    for (const fs::path& file :
         {f.current / "A.wav", f.current / "g.wav", f.current / "\xC3\xA9.wav",
          f.current / "sub" / "T.wav", f.shipped / "C.wav", f.shipped / "A.wav", root / "N.wav"}) {
      std::ofstream(file) << "RIFF";
    }
    fs::create_directories(f.current / "d.wav");  // a folder of that name is no sound
    return f;
  }();
  return folders;
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 300) return 0;
  const Folders& folders = TestFolders();
  const std::string name(AsText(data, size));
  const std::optional<fs::path> found = FindSoundFile(name, folders.current, folders.shipped);
  if (!found) return 0;
  VELORN_FUZZ_CHECK(found->parent_path() == folders.current ||
                    found->parent_path() == folders.shipped);
  VELORN_FUZZ_CHECK(fs::is_regular_file(*found));
  VELORN_FUZZ_CHECK(SameIgnoringAsciiCase(found->filename().string(), Cp1252ToUtf8(name)));
  return 0;
}
