// A damaged store gives back every row still readable on its pages, not only those before the first
// bad page; the check at open sees damage a quick look misses; a store the first start could not
// write (a full disk) is taken up again once space returns; the write-ahead log stays small.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

constexpr std::size_t kPageSize = 4096;
constexpr int kKeys = 2000;

std::string keyOf(int i) { return "Setting" + std::to_string(10000 + i); }
int valueOf(int i) { return i * 7 + 1; }

class StoreSalvage : public ::testing::Test {
 protected:
  void SetUp() override { LogOutput::setEcho(false); }
  void TearDown() override { LogOutput::setEcho(true); }

  // kKeys settings written through the store and folded into the file when it closes.
  void writeStore() {
    auto store = Store::open(file_);
    Store::Batch all(*store);
    for (int i = 0; i < kKeys; ++i) store->setInt(keyOf(i), valueOf(i));
  }
  std::size_t pages() { return readBytes(file_).size() / kPageSize; }
  // Page numbers count from 1, as the file format does.
  void scramblePage(std::size_t page) {
    std::string bytes = readBytes(file_);
    ASSERT_LE(page * kPageSize, bytes.size());
    for (std::size_t i = (page - 1) * kPageSize; i < page * kPageSize; ++i)
      bytes[i] = static_cast<char>(i * 131);
    writeBytes(file_, bytes);
  }

  TempFolder folder_;
  std::filesystem::path file_ = folder_.path() / "store.db";
};

struct PageDamage {
  const char* name;
  std::vector<double> where;  // the pages scrambled, as fractions of the file (0: the tree's root)
};
void PrintTo(const PageDamage& d, std::ostream* os) { *os << d.name; }

class StoreSalvagePages : public StoreSalvage, public ::testing::WithParamInterface<PageDamage> {};

TEST_P(StoreSalvagePages, EveryRowOnAnUndamagedPageIsCarriedWithItsValue) {
  writeStore();
  const std::size_t count = pages();
  ASSERT_GT(count, 10u);
  for (double at : GetParam().where)
    scramblePage(at == 0.0 ? 2 : static_cast<std::size_t>(static_cast<double>(count) * at));
  LogCapture capture;
  auto store = Store::open(file_);
  ASSERT_FALSE(store->inMemory());
  EXPECT_TRUE(capture.contains("is corrupt"));
  int carried = 0;
  for (int i = 0; i < kKeys; ++i) {
    if (!store->hasKey(keyOf(i))) continue;
    ++carried;
    EXPECT_EQ(store->getInt(keyOf(i)), valueOf(i)) << keyOf(i);
  }
  // A page of these settings holds fewer than 200 of them: only those on the scrambled pages are lost.
  EXPECT_GE(carried, kKeys - 200 * static_cast<int>(GetParam().where.size()));
}

INSTANTIATE_TEST_SUITE_P(Damage, StoreSalvagePages,
                         ::testing::Values(PageDamage{"TheRoot", {0.0}},
                                           PageDamage{"OneLeafInTheMiddle", {0.5}},
                                           PageDamage{"TwoLeavesApart", {0.3, 0.7}},
                                           PageDamage{"TheRootAndALeaf", {0.0, 0.6}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreSalvage, KeysDeletedBeforeTheDamageStayDeleted) {
  writeStore();
  constexpr int kDeleted = kKeys / 2;
  {
    auto store = Store::open(file_);
    Store::Batch some(*store);
    // The first half of the keys: their pages go back to the free list with the rows still on them.
    for (int i = 0; i < kDeleted; ++i) store->deleteKey(keyOf(i));
  }
  scramblePage(2);
  auto store = Store::open(file_);
  for (int i = 0; i < kDeleted; ++i) ASSERT_FALSE(store->hasKey(keyOf(i))) << keyOf(i) << " came back";
  int carried = 0;
  for (int i = kDeleted; i < kKeys; ++i) carried += store->getInt(keyOf(i), -1) == valueOf(i);
  EXPECT_GE(carried, kKeys - kDeleted - 200);
}

TEST_F(StoreSalvage, AKeyFlippedOutOfOrderIsSeenAtOpen) {
  writeStore();
  // One byte of one key: the page still reads, but the keys are no longer in order.
  std::string bytes = readBytes(file_);
  const std::size_t at = bytes.find(keyOf(1000));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 8] = '0';
  writeBytes(file_, bytes);
  LogCapture capture;
  auto store = Store::open(file_);
  EXPECT_TRUE(capture.contains("is corrupt")) << "the damage went unseen";
  EXPECT_TRUE(capture.contains("PRIMARY KEY order"));
  EXPECT_FALSE(store->inMemory());
  EXPECT_EQ(store->getInt(keyOf(999), -1), valueOf(999));
}

// The first start finds a disk with no room: the store file is made with no bytes and nothing can be
// written. Once room returns, the session's values reach the file, and the next start reads them.
TEST_F(StoreSalvage, AFirstStartOnAFullDiskSavesOnceSpaceReturns) {
  const pid_t child = fork();
  if (child == 0) {
    LogOutput::setEcho(false);
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &limit);
    auto store = Store::open(file_);
    bool ok = !store->setInt("TotalCoins", 500);
    ok = ok && !store->setInt("WelcomeBonusClaimed", 1) && !store->flush();
    ok = ok && std::filesystem::exists(file_) && std::filesystem::file_size(file_) == 0;
    limit.rlim_cur = hard;
    setrlimit(RLIMIT_FSIZE, &limit);
    ok = ok && store->flush() && store->setInt("SelectedLevel", 2) && store->writeProblem().empty();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's store did not fail and then recover as a full disk would";
  auto store = Store::open(file_);
  EXPECT_FALSE(store->inMemory());
  EXPECT_EQ(store->getInt("TotalCoins"), 500);
  EXPECT_EQ(store->getInt("WelcomeBonusClaimed"), 1);
  EXPECT_EQ(store->getInt("SelectedLevel"), 2);
}

TEST_F(StoreSalvage, TheWriteAheadLogStaysSmallOverThousandsOfCommits) {
  auto store = Store::open(file_);
  const std::filesystem::path wal = file_.string() + "-wal";
  std::uintmax_t largest = 0;
  for (int i = 0; i < 3000; ++i) {
    // A wide value, so every commit appends whole pages.
    ASSERT_TRUE(store->setString(keyOf(i % 50), std::string(1500, static_cast<char>('a' + i % 26))));
    std::error_code ec;
    largest = std::max(largest, std::filesystem::file_size(wal, ec));
  }
  EXPECT_LT(largest, 400u * 1024u);
}

}  // namespace
}  // namespace engine
