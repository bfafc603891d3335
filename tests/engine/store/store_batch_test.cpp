// Several writes of one player action reach the file together or not at all: a batch holds them,
// reads them back at once, and commits them in one transaction when the outermost batch ends. The
// kill cases stop a child process dead right after a commit and open the file it left.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log/log_output.h"
#include "engine/store/store.h"
#include "tests/engine/store/store_test_support.h"

namespace engine {
namespace {

using test::TempFolder;

// What another program reading the file sees under `key` (-1 if nothing).
int onDisk(const std::filesystem::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  int value = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &select, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(select) == SQLITE_ROW) value = sqlite3_column_int(select, 0);
    }
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return value;
}

class StoreBatch : public ::testing::Test {
 protected:
  void SetUp() override { LogOutput::setEcho(false); }
  TempFolder folder_;
  std::filesystem::path file_ = folder_.path() / "store.db";
};

TEST_F(StoreBatch, WritesReadBackAtOnceAndReachTheFileOnlyWhenTheOutermostBatchEnds) {
  auto store = Store::open(file_);
  ASSERT_TRUE(store->setInt("TotalCoins", 100));
  {
    Store::Batch outer(*store);
    EXPECT_TRUE(store->setInt("TotalCoins", 40));
    {
      Store::Batch inner(*store);
      EXPECT_TRUE(store->setInt("UnlockedVehicle3", 1));
    }
    EXPECT_TRUE(store->inBatch());
    EXPECT_EQ(store->getInt("TotalCoins"), 40);
    EXPECT_EQ(store->getInt("UnlockedVehicle3"), 1);
    // The inner batch's end wrote nothing; neither does a flush halfway through.
    store->flush();
    EXPECT_EQ(onDisk(file_, "TotalCoins"), 100);
    EXPECT_EQ(onDisk(file_, "UnlockedVehicle3"), -1);
  }
  EXPECT_FALSE(store->inBatch());
  EXPECT_EQ(onDisk(file_, "TotalCoins"), 40);
  EXPECT_EQ(onDisk(file_, "UnlockedVehicle3"), 1);
  EXPECT_EQ(store->pendingCount(), 0u);
  EXPECT_TRUE(store->writeProblem().empty());
}

TEST_F(StoreBatch, RemovalsAndAClearInsideABatchKeepTheirOrder) {
  auto store = Store::open(file_);
  store->setInt("Old", 1);
  store->setInt("Doomed", 2);
  {
    Store::Batch batch(*store);
    store->deleteKey("Doomed");
    EXPECT_FALSE(store->hasKey("Doomed"));
    store->deleteAll();
    store->setInt("New", 3);
    EXPECT_FALSE(store->hasKey("Old"));
    EXPECT_EQ(store->getInt("New"), 3);
  }
  store.reset();
  auto reopened = Store::open(file_);
  EXPECT_FALSE(reopened->hasKey("Old"));
  EXPECT_FALSE(reopened->hasKey("Doomed"));
  EXPECT_EQ(reopened->getInt("New"), 3);
}

TEST_F(StoreBatch, ABatchTheFileRefusesIsHeldWholeAndWrittenWholeLater) {
  auto store = Store::open(file_);
  store->setInt("TotalCoins", 100);
  int told = 0;
  store->onWriteProblem([&](const std::string&) { ++told; });
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    Store::Batch batch(*store);
    store->setInt("TotalCoins", 40);
    store->setInt("UnlockedVehicle3", 1);
  }
  EXPECT_EQ(told, 1);
  EXPECT_EQ(store->pendingCount(), 2u);
  EXPECT_EQ(store->getInt("TotalCoins"), 40);
  EXPECT_FALSE(store->flush());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(onDisk(file_, "TotalCoins"), 40);
  EXPECT_EQ(onDisk(file_, "UnlockedVehicle3"), 1);
}

// Runs `action` on the store in a child process that kills itself right after the nth commit
// carrying `key`; true if it died that way.
bool killedAfterCommit(const std::filesystem::path& file, const std::string& key, int nth,
                       const std::function<void(Store&)>& action) {
  const pid_t child = fork();
  if (child == 0) {
    LogOutput::setEcho(false);
    auto store = Store::open(file);
    store->killAfterCommitOf(key, nth);
    action(*store);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct KillCase {
  const char* name;
  const char* key;
  int nth;
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class StoreBatchKill : public StoreBatch, public ::testing::WithParamInterface<KillCase> {};

// A purchase as the garage makes it: the price taken, then the tractor given, in one batch.
TEST_P(StoreBatchKill, AKillRightAfterACommitLeavesThePurchaseWhole) {
  {
    auto store = Store::open(file_);
    store->setInt("TotalCoins", 1000);
  }
  ASSERT_TRUE(killedAfterCommit(file_, GetParam().key, GetParam().nth, [](Store& store) {
    {
      Store::Batch purchase(store);
      store.setInt("TotalCoins", store.getInt("TotalCoins") - 300);
      store.setInt("UnlockedVehicle1", 1);
    }
    Store::Batch second(store);
    store.setInt("TotalCoins", store.getInt("TotalCoins") - 300);
    store.setInt("UnlockedVehicle2", 1);
  }));
  auto store = Store::open(file_);
  const int coins = store->getInt("TotalCoins");
  const int owned = store->getInt("UnlockedVehicle1") + store->getInt("UnlockedVehicle2");
  EXPECT_EQ(coins, 1000 - 300 * owned) << owned << " tractors owned";
  EXPECT_EQ(owned, GetParam().nth);
}

INSTANTIATE_TEST_SUITE_P(Points, StoreBatchKill,
                         ::testing::Values(KillCase{"FirstPriceTaken", "TotalCoins", 1},
                                           KillCase{"FirstTractorGiven", "UnlockedVehicle1", 1},
                                           KillCase{"SecondPriceTaken", "TotalCoins", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreBatch, WithoutABatchTheKillHookStopsBetweenTwoWrites) {
  // The hook itself: a plain write pair is split by it, which is what a batch prevents.
  ASSERT_TRUE(killedAfterCommit(file_, "TotalCoins", 1, [](Store& store) {
    store.setInt("TotalCoins", 700);
    store.setInt("UnlockedVehicle1", 1);
  }));
  auto store = Store::open(file_);
  EXPECT_EQ(store->getInt("TotalCoins"), 700);
  EXPECT_FALSE(store->hasKey("UnlockedVehicle1"));
}

}  // namespace
}  // namespace engine
