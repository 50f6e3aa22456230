// Where the window finds its printing and sound module, and that the module
// it loads serves the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_dir.h"
#include "ui/platform_loader.h"

namespace velorn::testing {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

struct ModuleCase {
  const char* name;
  const char* installedModule;  // made below the root when set
  const char* cmakeCache;       // a CMakeCache.txt made below the root when set
  const char* program;          // the program's folder
  const char* expected;         // the answer, below the root
};

class PlatformModuleForTest : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(PlatformModuleForTest, FindsTheModuleOfItsLayout) {
  const ModuleCase& c = GetParam();
  TempDir root;
  const fs::path libdir = fs::path(PlatformModuleFor("/x/bin")).lexically_relative("/x/bin/..");
  // libdir is LIBDIR/velorn/modules/velorn_platform.so, the layout below a prefix.
  auto under = [&](const char* prefix) { return root / prefix / libdir; };
  if (c.installedModule) Touch(under(c.installedModule));
  if (c.cmakeCache) Touch(root / c.cmakeCache / "CMakeCache.txt");
  fs::create_directories(root / c.program);
  EXPECT_EQ(fs::path(under(c.expected)).lexically_normal(),
            fs::path(PlatformModuleFor(root / c.program)).lexically_normal());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PlatformModuleForTest,
    ::testing::Values(ModuleCase{"Installed", "usr", nullptr, "usr/bin", "usr"},
                      ModuleCase{"BuildTree", nullptr, "build", "build/ui", "build"},
                      ModuleCase{"BuildTreeThreeDown", nullptr, "build", "build/a/b/c", "build"},
                      ModuleCase{"InstalledWinsOverATree", "usr", "usr", "usr/bin", "usr"},
                      ModuleCase{"NeitherIsTheInstalledPlace", nullptr, nullptr, "opt/bin", "opt"},
                      ModuleCase{"TreeTooFarUpIsNotSearched", nullptr, "build", "build/a/b/c/d",
                                 "build/a/b/c"}),
    [](const ::testing::TestParamInfo<ModuleCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace velorn::testing
