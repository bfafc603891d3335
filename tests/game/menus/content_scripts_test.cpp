// The committed scenes and templates are what the content scripts write: both scripts, run in their
// usual order into an empty content folder, give the same files byte for byte. A hand edit to a
// generated file, or a script change without its files written again, shows here.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("tractor-content-scripts-" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(ContentScripts, WriteExactlyTheCommittedScreens) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 on this machine";
  // The scripts write next to themselves (../content), so copies of them write into the scratch folder.
  ScratchFolder scratch;
  const fs::path tools = scratch.path / "tools", out = scratch.path / "content";
  fs::create_directories(tools);
  for (const char* folder : {"scenes", "templates", "settings"}) fs::create_directories(out / folder);
  const fs::path source = fs::path(TRACTOR_TEST_DIR) / ".." / "tools";
  for (const char* script : {"make_gameplay_content.py", "make_menu_content.py"}) {
    fs::copy_file(source / script, tools / script);
    const std::string command = "python3 '" + (tools / script).string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  int compared = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    const fs::path relative = fs::relative(e.path(), out);
    const fs::path committed = fs::path(TRACTOR_CONTENT_DIR) / relative;
    ASSERT_TRUE(fs::exists(committed)) << relative << " is written but not committed";
    EXPECT_TRUE(contents(e.path()) == contents(committed))
        << relative << " differs from what the scripts write: run tools/make_gameplay_content.py and "
        << "tools/make_menu_content.py";
    ++compared;
  }
  // The screens of the chain are among them.
  for (const char* scene :
       {"MainMenu", "LevelSelection", "Garage", "GamePlay", "GameComplete", "Loading", "StartupLoading"})
    EXPECT_TRUE(fs::exists(out / "scenes" / (std::string(scene) + ".json"))) << scene;
  EXPECT_TRUE(fs::exists(out / "templates" / "Exit Dialog.json"));
  EXPECT_GT(compared, 7);
}

}  // namespace
