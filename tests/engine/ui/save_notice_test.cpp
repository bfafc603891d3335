// Progress that cannot be saved is told to the player on screen, once a spell, and the store
// system writes it back when the file takes writes again.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/core/context.h"
#include "engine/log/log_output.h"
#include "engine/store/store.h"
#include "engine/store/store_system.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class SaveNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    LogOutput::setEcho(false);
    fs::create_directories(dir_);
    store_ = Store::open(dir_ / "store.db");
    context_.setStore(store_.get());
    context_.setUi(&ui_);
    runtime_.addSystem(&ui_);
    runtime_.addSystem(&storeSystem_);
  }
  void TearDown() override {
    releaseLock();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Another connection takes the file's write lock: the store's writes fail until it lets go.
  void takeLock() {
    ASSERT_EQ(sqlite3_open((dir_ / "store.db").c_str(), &other_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void releaseLock() {
    if (!other_) return;
    sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other_);
    other_ = nullptr;
  }
  void run(float seconds) {
    for (float t = 0.f; t < seconds; t += 0.1f) runtime_.tick(0.1f);
  }

  fs::path dir_ = fs::temp_directory_path() / ("save-notice-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::unique_ptr<Store> store_;
  UiSystem ui_;
  StoreSystem storeSystem_;
  Context context_;
  Runtime runtime_{context_};
  sqlite3* other_ = nullptr;
};

TEST_F(SaveNotice, IsShownOnceASpellAndTheHeldProgressIsWrittenBack) {
  run(0.5f);
  EXPECT_EQ(ui_.notice(), "");

  takeLock();
  EXPECT_FALSE(store_->setInt("TotalCoins", 500));
  run(0.2f);
  EXPECT_NE(ui_.notice().find("Progress cannot be saved"), std::string::npos);
  // It goes after its time, and more failures of the same spell do not bring it back.
  run(UiSystem::kNoticeSeconds + 0.5f);
  EXPECT_EQ(ui_.notice(), "");
  EXPECT_FALSE(store_->setInt("TotalCoins", 600));
  run(0.5f);
  EXPECT_EQ(ui_.notice(), "");

  // Once the file takes writes, the store system writes what is held within its retry time.
  releaseLock();
  run(static_cast<float>(StoreSystem::kRetrySeconds) + 0.5f);
  EXPECT_EQ(store_->pendingCount(), 0u);
  EXPECT_EQ(Store::open(dir_ / "store.db")->getInt("TotalCoins"), 600);

  // A new spell is told again.
  takeLock();
  store_->setInt("TotalCoins", 700);
  run(0.2f);
  EXPECT_NE(ui_.notice().find("Progress cannot be saved"), std::string::npos);
}

TEST_F(SaveNotice, TheNoticeIsDrawnOverEverything) {
  takeLock();
  store_->setString("SceneToLoad", "GameComplete");
  run(0.2f);
  ASSERT_FALSE(ui_.notice().empty());
  // With no renderer the band is still queued: with no canvas the only quads are the notice's, its background
  // first.
  ASSERT_FALSE(ui_.quads().empty());
  const OverlayQuad& band = ui_.quads().front();
  EXPECT_LT(band.min.y, ui_.screenSize().y * 0.2f);
  EXPECT_GT(band.max.x - band.min.x, ui_.screenSize().x * 0.5f);
}

}  // namespace
}  // namespace engine
