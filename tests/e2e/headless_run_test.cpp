#include <gtest/gtest.h>

#include "engine/store/store.h"
#include "run_tractor.h"

namespace {

TEST(HeadlessRun, RunsFramesAndLeavesAStoreInTheDataFolder) {
  e2e::TempDir dir("tractor-headless");
  e2e::Result r = e2e::runTractor("--headless --frames 30 --fixed-dt 0.02 --data-dir " + dir.path.string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(dir.path / "store.db"));
  auto store = engine::Store::open(dir.path / "store.db");
  ASSERT_NE(store, nullptr);
  // An open store may be one held in memory, so a non-null result alone does not prove that the
  // file works.
  EXPECT_FALSE(store->inMemory());
}

}  // namespace

namespace {

TEST(HeadlessRun, WritesTheLastFrameAsAPicture) {
  e2e::TempDir dir("tractor-shot");
  std::string png = (dir.path / "out.png").string();
  e2e::Result r = e2e::runTractor("--headless --scene Showcase --frames 5 --fixed-dt 0.02 --data-dir " +
                                  dir.path.string() + " --screenshot " + png);
  EXPECT_EQ(r.status, 0) << r.output;
  ASSERT_TRUE(std::filesystem::exists(png));
  EXPECT_GT(std::filesystem::file_size(png), 10000u) << "a lit scene, not an empty picture";
}

TEST(HeadlessRun, NoGraphicsContextIsOneClearLineAndStatusOne) {
  e2e::TempDir dir("tractor-nogl");
  // No terminal on its output either, so the game tries a message box too; with no display to show one
  // on, it says so and still ends (the box itself is tested on a virtual X server).
  e2e::Result r = e2e::runTractor("--frames 1 --data-dir " + dir.path.string(),
                                  "SDL_VIDEODRIVER=no-such-driver DISPLAY= WAYLAND_DISPLAY=");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("tractor: cannot open a window with OpenGL ES 3"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("tractor: cannot show a message box either"), std::string::npos) << r.output;
}

}  // namespace
