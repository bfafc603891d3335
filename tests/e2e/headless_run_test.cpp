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
  EXPECT_FALSE(store->inMemory());
}

}  // namespace
