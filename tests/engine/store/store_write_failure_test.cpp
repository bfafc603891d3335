// When the store file will not take a write, the session's values are held in memory, read
// back from there, announced once, and written as soon as the file takes writes again.
// Another program holding the file's write lock is the real failure used here: it fails
// writes the way a full disk does, and letting go of it is how the disk "frees up".

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/log/log_output.h"
#include "engine/store/store.h"
#include "tests/engine/store/store_test_support.h"

namespace engine {
namespace {

using test::TempFolder;

// Another connection that takes the file's write lock and keeps it until released.
class WriteLockHolder {
 public:
  // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
  // write. Make this after the store has been opened: sqlite3_open would otherwise be working on a
  // file the store has not set up yet.
  explicit WriteLockHolder(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // ROLLBACK gives up the lock without changing the file. Clearing db_ makes a second call do
  // nothing, so a test may release early and still let the destructor run.
  void release() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }
  ~WriteLockHolder() { release(); }

 private:
  sqlite3* db_ = nullptr;
};

class StoreWriteFailure : public ::testing::Test {
 protected:
  void SetUp() override { LogOutput::setEcho(false); }
  TempFolder folder_;
  std::filesystem::path file_ = folder_.path() / "store.db";
};

TEST_F(StoreWriteFailure, HeldValuesReadBackAndReachTheFileOnceItTakesWrites) {
  auto store = Store::open(file_);
  // These two land in the file before the lock is taken, so the file holds an older value and a
  // key that the held write and the held deletion must override, first in reads and later on disk.
  ASSERT_TRUE(store->setInt("TotalCoins", 100));
  ASSERT_TRUE(store->setString("Doomed", "x"));
  std::vector<std::string> told;
  store->onWriteProblem([&](const std::string& reason) { told.push_back(reason); });

  WriteLockHolder other(file_);
  EXPECT_FALSE(store->setInt("TotalCoins", 150));
  EXPECT_FALSE(store->setString("SceneToLoad", "GameComplete"));
  EXPECT_FALSE(store->deleteKey("Doomed"));
  // The session goes on as if each write had landed.
  EXPECT_EQ(store->getInt("TotalCoins"), 150);
  EXPECT_EQ(store->getString("SceneToLoad"), "GameComplete");
  EXPECT_FALSE(store->hasKey("Doomed"));
  // A held deletion counts like a held value: TotalCoins, SceneToLoad and Doomed make three.
  EXPECT_EQ(store->pendingCount(), 3u);
  // Told once for the whole spell, however many writes failed.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(store->problemSpells(), 1);
  EXPECT_FALSE(store->writeProblem().empty());
  // Trying while the lock is still held fails and must drop nothing; the flush after the release
  // has to find all three changes.
  EXPECT_FALSE(store->flush());

  other.release();
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(store->pendingCount(), 0u);
  EXPECT_TRUE(store->writeProblem().empty());
  store.reset();

  // A new store has none of the old session's memory, so what it reads can only have come from the
  // file.
  auto reopened = Store::open(file_);
  EXPECT_EQ(reopened->getInt("TotalCoins"), 150);
  EXPECT_EQ(reopened->getString("SceneToLoad"), "GameComplete");
  EXPECT_FALSE(reopened->hasKey("Doomed"));
}

TEST_F(StoreWriteFailure, AWriteAfterTheFileRecoversCarriesTheHeldOnesWithIt) {
  auto store = Store::open(file_);
  {
    // The inner scope ends the lock through the destructor, before the next write is tried.
    WriteLockHolder other(file_);
    EXPECT_FALSE(store->setInt("UnlockedLevelsCount", 3));
  }
  // No flush: the next write writes what is held first, then itself.
  EXPECT_TRUE(store->setInt("SelectedLevel", 2));
  EXPECT_EQ(store->pendingCount(), 0u);
  store.reset();
  auto reopened = Store::open(file_);
  EXPECT_EQ(reopened->getInt("UnlockedLevelsCount"), 3);
  EXPECT_EQ(reopened->getInt("SelectedLevel"), 2);
}

TEST_F(StoreWriteFailure, EachNewSpellIsToldAgain) {
  auto store = Store::open(file_);
  int told = 0;
  store->onWriteProblem([&](const std::string&) { ++told; });
  // Each round fails two writes but counts as one spell, and the successful flush ends it. Without
  // that flush the second round would continue the first spell and told would stay at 1.
  for (int spell = 1; spell <= 2; ++spell) {
    WriteLockHolder other(file_);
    store->setInt("Level", spell);
    store->setInt("Level", spell + 10);
    other.release();
    EXPECT_TRUE(store->flush());
  }
  EXPECT_EQ(told, 2);
  EXPECT_EQ(store->problemSpells(), 2);
  // Round one writes 1 and then 11, round two 2 and then 12, so the file ends with the last held
  // value, 12.
  EXPECT_EQ(Store::open(file_)->getInt("Level"), 12);
}

TEST_F(StoreWriteFailure, DeleteAllWhileFailingHidesWhatTheFileStillHolds) {
  auto store = Store::open(file_);
  store->setInt("A", 1);
  store->setInt("B", 2);
  WriteLockHolder other(file_);
  EXPECT_FALSE(store->deleteAll());
  // Set after the held deleteAll(), so the order matters: the deletion must reach the file before
  // this value, or B would be wiped with the rest. Until then the file still has A = 1 and B = 2,
  // which reads must not show.
  EXPECT_FALSE(store->setInt("B", 5));
  EXPECT_FALSE(store->hasKey("A"));
  EXPECT_EQ(store->getInt("B"), 5);
  other.release();
  EXPECT_TRUE(store->flush());
  store.reset();
  auto reopened = Store::open(file_);
  EXPECT_FALSE(reopened->hasKey("A"));
  EXPECT_EQ(reopened->getInt("B"), 5);
}

TEST_F(StoreWriteFailure, AFolderThatCannotBeUsedAtStartIsTriedAgainAndGetsTheSessionsValues) {
  // A plain file where the data folder should be: the store cannot be made until it goes.
  const std::filesystem::path blocked = folder_.path() / "data";
  test::writeBytes(blocked, "not a folder");
  auto store = Store::open(blocked / "store.db");
  EXPECT_TRUE(store->inMemory());
  // The failed opening already counts as a spell, before any write has been tried.
  EXPECT_EQ(store->problemSpells(), 1);
  EXPECT_FALSE(store->setInt("TotalCoins", 40));
  EXPECT_EQ(store->getInt("TotalCoins"), 40);
  EXPECT_FALSE(store->flush());

  std::filesystem::remove(blocked);
  // Here flush() has more to do than write: it must create the folder and the file, then move the
  // session's values there. After it the store no longer reports itself as in memory.
  EXPECT_TRUE(store->flush());
  EXPECT_FALSE(store->inMemory());
  store.reset();
  EXPECT_EQ(Store::open(blocked / "store.db")->getInt("TotalCoins"), 40);
}

TEST_F(StoreWriteFailure, AValueLongerThanAStoredValueMayBeIsRefused) {
  auto store = Store::open(file_);
  // One byte over the limit, the shortest value that is too long.
  EXPECT_FALSE(store->setString("SceneToLoad", std::string(Store::kMaxValueBytes + 1, 's')));
  EXPECT_FALSE(store->hasKey("SceneToLoad"));
  // False has two meanings for a caller: elsewhere the value is held for later, here it is refused
  // and nothing is kept. A held one would make this count 1.
  EXPECT_EQ(store->pendingCount(), 0u);
}

TEST_F(StoreWriteFailure, AHandEditedHugeValueReadsAsMissing) {
  // The temporary store is destroyed at the end of this statement, so it is closed before the file
  // is edited directly.
  Store::open(file_)->setString("Placeholder", "x");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    std::string sql = "UPDATE settings SET value = '";
    // Plain SQL on a separate connection goes round the length check in setString(). The value is
    // only the letter l, so it needs no quoting.
    sql.append(2 * Store::kMaxValueBytes, 'l').append("' WHERE key = 'Placeholder'");
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // The row exists but its value is over the limit, so the read gives the caller's default and not
  // a shortened string.
  EXPECT_EQ(Store::open(file_)->getString("Placeholder", "fallback"), "fallback");
}

// One case: name becomes the test's suffix, and make puts something at the store's path before the
// store is opened. A plain function pointer is enough because the lambdas below capture nothing.
struct OddFile {
  const char* name;
  void (*make)(const std::filesystem::path& file, const std::filesystem::path& folder);
};

class OddStoreFiles : public StoreWriteFailure, public ::testing::WithParamInterface<OddFile> {};

TEST_P(OddStoreFiles, AreNotOpenedAndDoNotBlock) {
  GetParam().make(file_, folder_.path());
  // Opening a FIFO for reading normally waits until something opens it for writing. Nothing does
  // so here, so a store that simply opened the path could hang the test instead of failing it.
  auto store = Store::open(file_);
  EXPECT_TRUE(store->inMemory());
  const std::string& problem = store->writeProblem();
  EXPECT_TRUE(problem.find("not a regular file") != std::string::npos ||
              problem.find("symbolic link") != std::string::npos)
      << problem;
}

INSTANTIATE_TEST_SUITE_P(Store, OddStoreFiles,
                         ::testing::Values(OddFile{"Fifo",
                                                   [](const auto& file, const auto&) {
                                                     ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                                                   }},
                                           OddFile{"LinkOutOfTheFolder",
                                                   [](const auto& file, const auto& folder) {
                                                     // The target is made first so that the link does not
                                                     // dangle. Followed, it leads to a regular file, so
                                                     // only a look at the link itself can tell the
                                                     // difference.
                                                     test::writeBytes(folder / "elsewhere.db", "");
                                                     std::filesystem::create_symlink(folder / "elsewhere.db",
                                                                                     file);
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
