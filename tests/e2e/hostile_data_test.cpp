// The real game against a data folder someone has been at: a full disk, a second game, stored
// values edited by hand, FIFOs and junk where its files should be.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <functional>
#include <regex>

#include "app/run.h"
#include "dump_reading.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/platform.h"
#include "engine/store/store.h"
#include "run_tractor.h"

namespace {

namespace fs = std::filesystem;

// Runs the game with every file it writes limited to `kib` KiB, as on a disk that is full. The
// limit's signal is ignored, so a write past it fails with an error the way a full disk's does.
e2e::Result runOnFullDisk(const std::string& args, int kib) {
  return e2e::runCommand(std::string("bash -c \"trap '' XFSZ; ulimit -f ") + std::to_string(kib) +
                         "; XDG_CONFIG_HOME=" + e2e::testConfigHome() + " exec " + TRACTOR_BINARY + " " +
                         args + "\"");
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A store whose write-ahead log already holds `commits` writes that were never folded into the
// file (a game killed before it closed): the next game's writes grow that log.
void seedUnfoldedStore(const fs::path& file, int commits) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  ASSERT_EQ(
      sqlite3_exec(db,
                   "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                   "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  for (int i = 0; i < commits; ++i) {
    const std::string sql = "INSERT OR REPLACE INTO settings VALUES ('Seed', " + std::to_string(i) + ")";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(db);
}

TEST(FullDisk, PlayGoesOnWithItsProgressHeldAndThePlayerIsTold) {
  e2e::TempDir dir("tractor-full");
  seedUnfoldedStore(dir.path / "store.db", 6);
  // 36 KiB: room for SQLite's 32 KiB shared-memory file and a log of seven or eight writes; the
  // seeded six leave one or two for the game before the disk is full. The window is small, but its
  // picture still larger than the room left.
  const std::string png = (dir.path / "out.png").string();
  e2e::Result r =
      runOnFullDisk("--size 640x360 --headless --verbose --autoplay --data-dir " + dir.path.string() +
                        " --fixed-dt 0.0166 --frames 3200 --screenshot " + png,
                    36);
  // The store tells of it once, and the player sees it on screen.
  EXPECT_EQ(count(r.output, "progress is kept in memory"), 1u) << r.output;
  EXPECT_NE(r.output.find("ui: notice on screen: Progress cannot be saved"), std::string::npos) << r.output;
  // The win's scene flow held: after the level the loading screen goes on to the result, not back into play.
  const std::size_t win = r.output.find("event 'LevelComplete'");
  ASSERT_NE(win, std::string::npos) << r.output;
  const std::size_t result = r.output.find("LoadingManager: next is 'GameComplete'", win);
  EXPECT_NE(result, std::string::npos) << r.output;
  // Play comes again only from the result screen's own buttons, after it has shown.
  const std::size_t replay = r.output.find("LoadingManager: next is 'GamePlay'", win);
  EXPECT_TRUE(replay == std::string::npos || replay > result) << r.output;
  // What could not be saved is said at the end; the screenshot fails whole and says so.
  EXPECT_NE(r.output.find("progress could not be saved"), std::string::npos) << r.output;
  // Lost progress outranks the failed screenshot's status 1.
  EXPECT_EQ(r.status, kExitProgressNotSaved) << r.output;
  EXPECT_NE(r.output.find("could not write the screenshot"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(png));
  EXPECT_FALSE(fs::exists(png + ".partial"));
  // The file was never damaged by the failed writes.
  auto store = engine::Store::open(dir.path / "store.db");
  EXPECT_FALSE(store->inMemory());
  EXPECT_EQ(store->getInt("Seed", -1), 5);
}

TEST(DataFolder, ASecondGameOnTheSameFolderIsRefused) {
  e2e::TempDir dir("tractor-lock");
  std::string why;
  bool heldByAnother = false;
  auto first = engine::DataFolderLock::acquire(dir.path, why, heldByAnother);
  ASSERT_NE(first, nullptr) << why;
  e2e::Result r = e2e::runTractor("--headless --verbose --frames 5 --data-dir " + dir.path.string());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("is in use by another game"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir.path / "store.db"));
  first.reset();
  EXPECT_EQ(e2e::runTractor("--headless --verbose --frames 5 --data-dir " + dir.path.string()).status, 0);
}

TEST(DataFolder, FifosWhereItsFilesShouldBeNeitherBlockNorAreWrittenThrough) {
  e2e::TempDir dir("tractor-fifo");
  ASSERT_EQ(::mkfifo((dir.path / "analytics-events.jsonl").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir.path / "device-id").c_str(), 0600), 0);
  e2e::Result r =
      e2e::runTractor("--headless --verbose --frames 30 --fixed-dt 0.02 --data-dir " + dir.path.string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("event log"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("not a regular file"), std::string::npos) << r.output;
}

TEST(DataFolder, AStoredDeviceIdOfTheWrongFormIsReplacedWithOneLine) {
  e2e::TempDir dir("tractor-device");
  std::ofstream(dir.path / "device-id") << std::string(10'000'000, 'a');
  e2e::Result r = e2e::runTractor(
      "--headless --verbose --scene GamePlay --frames 10 --fixed-dt 0.0166 --data-dir " + dir.path.string());
  EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
  EXPECT_EQ(count(r.output, "is not one"), 1u) << r.output.substr(0, 2000);
  EXPECT_LT(r.output.size(), 100'000u);
  std::ifstream in(dir.path / "device-id");
  std::string id;
  std::getline(in, id);
  EXPECT_TRUE(engine::Platform::isDeviceId(id)) << id.substr(0, 80);
}

TEST(DataFolder, AnEmptiedStoreIsMovedAsideWithALine) {
  e2e::TempDir dir("tractor-empty");
  std::ofstream(dir.path / "store.db").flush();
  e2e::Result r = e2e::runTractor("--headless --verbose --frames 10 --data-dir " + dir.path.string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("an empty file"), std::string::npos) << r.output;
  bool aside = false;
  for (const auto& e : fs::directory_iterator(dir.path))
    aside = aside || e.path().filename().string().starts_with("store.db.corrupt-");
  EXPECT_TRUE(aside);
}

struct EditedValue {
  const char* name;
  const char* key;
  std::string value;
  const char* says;
};

class EditedSceneToLoad : public ::testing::TestWithParam<EditedValue> {};

TEST_P(EditedSceneToLoad, LeadsToTheMainMenuInsteadOfLoopingOrStopping) {
  e2e::TempDir dir("tractor-edited");
  engine::Store::open(dir.path / "store.db")->setString(GetParam().key, GetParam().value);
  // Long enough for the loading screen to move on twice if it looped.
  e2e::Result r = e2e::runTractor(
      "--headless --verbose --scene Loading --frames 400 --fixed-dt 0.0166 --data-dir " + dir.path.string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output;
  EXPECT_EQ(count(r.output, "LoadingManager: next is"), 1u) << r.output;
  EXPECT_NE(r.output.find("LoadingManager: next is 'MainMenu'"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Store, EditedSceneToLoad,
                         ::testing::Values(EditedValue{"TheLoadingScreenItself", "SceneToLoad", "Loading",
                                                       "is a loading screen"},
                                           EditedValue{"LongerThanAFileName", "SceneToLoad",
                                                       std::string(5000, 'x'), "is not a scene"},
                                           EditedValue{"OutOfTheContentFolder", "SceneToLoad",
                                                       "../scenes/GamePlay", "is not a scene"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoredValues, EditedNearTheLimitsNeitherOverflowNorStall) {
  e2e::TempDir dir("tractor-limits");
  {
    auto store = engine::Store::open(dir.path / "store.db");
    store->setInt("TotalCoins", INT_MAX - 10);
    store->setInt("UnlockedLevelsCount", -3);
  }
  e2e::Result r = e2e::runTractor("--headless --verbose --autoplay --data-dir " + dir.path.string() +
                                  " --fixed-dt 0.0166 --frames 3200");
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_NE(r.output.find("event 'LevelComplete'"), std::string::npos) << r.output;
  auto store = engine::Store::open(dir.path / "store.db");
  // The bonus and the win stop at the largest balance; the driver then buys what it can in the garage
  // (all three priced tractors cost 6500), and nothing ever wraps into a debt.
  const int coins = store->getInt("TotalCoins", 0);
  EXPECT_GE(coins, INT_MAX - 6500);
  EXPECT_LE(coins, INT_MAX);
  EXPECT_GE(store->getInt("UnlockedLevelsCount", -9), 1);
}

// Something other than a regular file where the game reads one from outside its content: each is
// refused at once with a line naming it (a plain open would block on the FIFO or read /dev/zero for
// ever), and the run goes on or stops with bad usage as that file's role says.
struct Squatter {
  const char* name;
  // Makes the squatter in the data folder `dir`; returns extra arguments for the run.
  std::function<std::string(const fs::path& dir)> make;
  int status;
  const char* says;
  // What must still hold after the run, if anything.
  std::function<void(const fs::path& dir)> after = {};
};
void PrintTo(const Squatter& c, std::ostream* os) { *os << c.name; }

class OutsideFiles : public ::testing::TestWithParam<Squatter> {};

TEST_P(OutsideFiles, ThatAreNotRegularFilesAreRefusedWithOneLine) {
  const Squatter& c = GetParam();
  e2e::TempDir dir("tractor-outside");
  const std::string extra = c.make(dir.path);
  // `timeout` turns a hang into a failure instead of a stuck test.
  e2e::Result r =
      e2e::runCommand("env XDG_CONFIG_HOME=" + e2e::testConfigHome() + " timeout 60 " + TRACTOR_BINARY +
                      " --headless --verbose --frames 5 --data-dir " + e2e::quoted(dir.path) + " " + extra);
  EXPECT_EQ(r.status, c.status) << r.output;
  EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  if (c.after) c.after(dir.path);
}

std::string fifo(const fs::path& file) {
  EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
  return e2e::quoted(file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutsideFiles,
    ::testing::Values(Squatter{"AdSettingsFifo",
                               [](const fs::path& d) {
                                 fifo(d / "Ads SDK.json");
                                 return std::string();
                               },
                               0, "not a regular file"},
                      Squatter{"AdSettingsFolder",
                               [](const fs::path& d) {
                                 fs::create_directories(d / "Ads SDK.json" / "x");
                                 return std::string();
                               },
                               0, "it is a folder"},
                      Squatter{"ScriptFifo",
                               [](const fs::path& d) { return "--script " + fifo(d / "steps.txt"); }, 2,
                               "cannot read the script"},
                      Squatter{"ScriptFolder", [](const fs::path& d) { return "--script " + e2e::quoted(d); },
                               2, "it is a folder"},
                      Squatter{"ScriptEndless",
                               [](const fs::path&) { return std::string("--script /dev/zero"); }, 2,
                               "not a regular file"},
                      Squatter{"CheckScriptFifo",
                               [](const fs::path& d) { return "--check-script " + fifo(d / "checks.txt"); },
                               2, "cannot read the script"},
                      // Two games would share the folder if a lock that cannot be taken only warned.
                      Squatter{"LockFifo",
                               [](const fs::path& d) {
                                 fifo(d / "game.lock");
                                 return std::string();
                               },
                               1, "game.lock is not a regular file"},
                      Squatter{"ScreenshotOverAFifo",
                               [](const fs::path& d) { return "--screenshot " + fifo(d / "shot.png"); }, 1,
                               "will not write screenshot",
                               [](const fs::path& d) {
                                 EXPECT_EQ(fs::symlink_status(d / "shot.png").type(), fs::file_type::fifo);
                               }},
                      // A link is not followed either: run as root, following it could replace anything.
                      Squatter{"ScreenshotOverALink",
                               [](const fs::path& d) {
                                 std::ofstream(d / "precious.txt") << "keep me";
                                 fs::create_symlink(d / "precious.txt", d / "shot.png");
                                 return "--screenshot " + e2e::quoted(d / "shot.png");
                               },
                               1, "it is a symbolic link",
                               [](const fs::path& d) {
                                 EXPECT_TRUE(fs::is_symlink(d / "shot.png"));
                                 std::ifstream in(d / "precious.txt");
                                 std::string text;
                                 std::getline(in, text);
                                 EXPECT_EQ(text, "keep me");
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
