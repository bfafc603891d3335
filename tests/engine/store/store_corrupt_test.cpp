// A damaged store file must not stop the game: it is moved aside with one
// error line and a fresh store takes its place.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/log/log_output.h"
#include "engine/store/store.h"
#include "tests/engine/store/store_test_support.h"

namespace engine {
namespace {

using test::readBytes;
using test::TempFolder;
using test::writeBytes;

constexpr std::size_t kPageSize = 4096;  // SQLite's default page size, which our store keeps

std::string noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return bytes;
}

// Overwrites [begin, end) of the file with noise.
void scramble(const std::filesystem::path& file, std::size_t begin, std::size_t end) {
  std::string bytes = readBytes(file);
  ASSERT_GE(bytes.size(), end) << file;
  bytes.replace(begin, end - begin, noise(end - begin, 7));
  writeBytes(file, bytes);
}

int errorCount(const LogCapture& capture) {
  return static_cast<int>(std::count_if(capture.entries().begin(), capture.entries().end(),
                                        [](const LogEntry& e) { return e.type == LogType::Error; }));
}

class StoreCorruptTest : public ::testing::Test {
 protected:
  void SetUp() override { LogOutput::setEcho(false); }
  void TearDown() override { LogOutput::setEcho(true); }

  // A healthy store on disk, closed (so its journal is folded into the file), with two pages of settings.
  void writeHealthyStore() {
    auto store = Store::open(file_);
    for (int i = 0; i < 200; ++i) store->setString("setting" + std::to_string(i), std::string(40, 'v'));
    store.reset();
    ASSERT_GE(std::filesystem::file_size(file_), 2 * kPageSize);
  }

  // Files that were moved aside: <file>.corrupt-..., without their companions.
  std::vector<std::filesystem::path> asideFiles() const {
    std::vector<std::filesystem::path> found;
    const std::string prefix = file_.filename().string() + ".corrupt-";
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      const std::string name = entry.path().filename().string();
      const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
      if (name.starts_with(prefix) && !companion) found.push_back(entry.path());
    }
    return found;
  }

  // Opens the damaged file and checks what the player would need: one error
  // line naming the file, the old bytes kept aside, a working fresh store
  // holding, unchanged, the settings still readable on the pages that survived.
  void expectRecovery(const std::string& damaged, bool pagesSurvive = false) {
    LogCapture capture;
    auto store = Store::open(file_);
    EXPECT_EQ(errorCount(capture), 1);
    EXPECT_TRUE(capture.contains(file_.string()));
    for (const LogEntry& entry : capture.entries()) {
      EXPECT_EQ(entry.text.find('\n'), std::string::npos) << "not one line: " << entry.text;
    }

    const std::vector<std::filesystem::path> aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(readBytes(aside[0]) == damaged) << "the bytes moved aside differ from the damaged file";

    EXPECT_FALSE(store->inMemory());
    int carried = 0;
    for (int i = 0; i < 200; ++i) {
      const std::string key = "setting" + std::to_string(i);
      if (!store->hasKey(key)) continue;
      ++carried;
      EXPECT_EQ(store->getString(key), std::string(40, 'v')) << key;
    }
    if (pagesSurvive)
      EXPECT_GT(carried, 100) << "most settings sit on pages that were not damaged";
    else
      EXPECT_EQ(carried, 0);
    EXPECT_TRUE(store->setInt("Level", 12));
    EXPECT_EQ(store->getInt("Level"), 12);
    store.reset();

    capture.clear();
    EXPECT_EQ(Store::open(file_)->getInt("Level"), 12);
    EXPECT_EQ(errorCount(capture), 0);
  }

  TempFolder folder_;
  std::filesystem::path file_ = folder_.path() / "settings.db";
};

TEST_F(StoreCorruptTest, GarbageFileAndItsJournalAreMovedAside) {
  const std::string garbage = noise(3 * kPageSize, 1);
  const std::string garbageWal = noise(kPageSize, 2);
  writeBytes(file_, garbage);
  writeBytes(file_.string() + "-wal", garbageWal);
  expectRecovery(garbage);
  const std::vector<std::filesystem::path> aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(readBytes(aside[0].string() + "-wal") == garbageWal) << "the journal moved aside differs";
}

TEST_F(StoreCorruptTest, ShortTextFileIsMovedAside) {
  const std::string text = "this is not a settings file\n";
  writeBytes(file_, text);
  expectRecovery(text);
}

TEST_F(StoreCorruptTest, ScrambledDatabasePagesAreMovedAside) {
  struct Case {
    const char* what;
    std::size_t begin;
    std::size_t end;
    bool pagesSurvive;  // the settings' own pages are whole, so their rows are carried over
  };
  // The whole header page (nothing says how to read the rest); the page after the 100-byte file header
  // (the table list); and a page of settings, which only the integrity check sees.
  const std::vector<Case> cases = {{"header page", 0, kPageSize, false},
                                   {"table list", 100, kPageSize, true},
                                   {"settings page", kPageSize, 2 * kPageSize, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& old : std::filesystem::directory_iterator(folder_.path())) std::filesystem::remove(old);
    writeHealthyStore();
    scramble(file_, c.begin, c.end);
    expectRecovery(readBytes(file_), c.pagesSurvive);
  }
}

TEST_F(StoreCorruptTest, AnEmptiedFileIsMovedAsideWithALineAndAFreshStoreStarts) {
  // The game's store never has zero bytes once written: something emptied it, and the player
  // should hear of it rather than find their progress silently gone.
  writeBytes(file_, "");
  LogCapture capture;
  auto store = Store::open(file_);
  EXPECT_EQ(errorCount(capture), 1);
  EXPECT_TRUE(capture.contains("an empty file"));
  EXPECT_EQ(asideFiles().size(), 1u);
  EXPECT_FALSE(store->inMemory());
  EXPECT_TRUE(store->setInt("Level", 1));
  EXPECT_EQ(store->getInt("Level"), 1);
}

TEST_F(StoreCorruptTest, ASecondCorruptionKeepsTheFirstAsideFile) {
  // Both happen within the same second more often than not: the names must still differ.
  const std::string first = noise(kPageSize, 3);
  const std::string second = noise(kPageSize, 4);
  writeBytes(file_, first);
  Store::open(file_).reset();
  writeBytes(file_, second);
  Store::open(file_).reset();

  std::vector<std::string> kept;
  for (const std::filesystem::path& aside : asideFiles()) kept.push_back(readBytes(aside));
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> expected = {first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(kept == expected) << kept.size() << " files kept aside";
}

TEST_F(StoreCorruptTest, WhatCanStillBeReadFromADamagedStoreIsCarriedIntoTheFreshOne) {
  {
    auto store = Store::open(file_);
    store->setInt("TotalCoins", 1234);
    store->setString("SceneToLoad", "MainMenu");
  }
  // Pages written after the settings, then damaged: the settings' own page stays readable.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE junk (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < 60) INSERT INTO junk SELECT randomblob(1000) FROM n",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
  }
  std::string bytes = readBytes(file_);
  ASSERT_GT(bytes.size(), 8 * kPageSize);
  bytes.replace(bytes.size() - 4 * kPageSize, 4 * kPageSize, noise(4 * kPageSize, 9));
  writeBytes(file_, bytes);

  LogCapture capture;
  auto store = Store::open(file_);
  EXPECT_EQ(asideFiles().size(), 1u);
  EXPECT_FALSE(store->inMemory());
  EXPECT_TRUE(capture.contains("carried 2 of the 2 values"));
  EXPECT_EQ(store->getInt("TotalCoins"), 1234);
  EXPECT_EQ(store->getString("SceneToLoad"), "MainMenu");
}

}  // namespace
}  // namespace engine
