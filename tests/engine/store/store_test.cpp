// Stored settings: values, defaults, deletion, odd keys, reopening, fallbacks
// and the process-wide current store.

#include "engine/store/store.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/context.h"
#include "engine/log/log_output.h"
#include "tests/engine/store/store_test_support.h"

namespace engine {
namespace {

// "k0", "k1", ...; appended, as GCC 12 at -O3 warns falsely (-Wrestrict) about "k" + std::to_string(i).
std::string numberedKey(int i) {
  std::string key = "k";
  key += std::to_string(i);
  return key;
}

using test::TempFolder;

// Each test gets its own temp folder, so no stored value passes from one test to the next. Stores
// are locals of the test body and so are destroyed, closing the file, before the fixture removes
// the folder.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { LogOutput::setEcho(false); }
  void TearDown() override { LogOutput::setEcho(true); }

  // Takes the caller's pointer by reference so that the old store can be destroyed before the file
  // is opened again. Opening first would put two stores on one file, and the reads that follow
  // would not show what a closed file holds. The caller's pointer is null until the result is
  // assigned to it.
  std::unique_ptr<Store> reopen(std::unique_ptr<Store>& store) {
    store.reset();
    return Store::open(file_);
  }

  TempFolder folder_;
  // Built from folder_, so it must stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path file_ = folder_.path() / "settings.db";
};

// Counts entries of type Error only, so a test that expects 0 or 1 still passes if the store logs
// something of another type.
int errorCount(const LogCapture& capture) {
  int errors = 0;
  for (const LogEntry& entry : capture.entries()) errors += entry.type == LogType::Error ? 1 : 0;
  return errors;
}

TEST_F(StoreTest, ValuesReadBackBeforeAndAfterReopening) {
  const std::vector<int> ints = {0, 1, -1, 42, INT_MIN, INT_MAX};
  // "12" and " 7 " would change if text were turned into numbers on the way. The explicit length
  // 10 keeps the whole of "nul\0inside"; without it the string would end at the NUL, as "nul". The
  // last one is longer than SQLite's largest page, 65536 bytes, so it cannot fit on a single page.
  const std::vector<std::string> strings = {"",
                                            "Tractor",
                                            "12",
                                            " 7 ",
                                            "Grüße, 田んぼ ✓",
                                            std::string("nul\0inside", 10),
                                            std::string(100000, 'x')};
  auto store = Store::open(file_);
  ASSERT_FALSE(store->inMemory());
  for (std::size_t i = 0; i < ints.size(); ++i) store->setInt("int" + std::to_string(i), ints[i]);
  for (std::size_t i = 0; i < strings.size(); ++i) store->setString("str" + std::to_string(i), strings[i]);

  // The store is a parameter because the same checks run on two different objects. The defaults
  // 777 and "default" occur in neither list, so a lost key cannot pass for a stored value.
  auto expectAll = [&](const Store& s, const char* when) {
    for (std::size_t i = 0; i < ints.size(); ++i) {
      EXPECT_EQ(s.getInt("int" + std::to_string(i), 777), ints[i]) << when << " int " << i;
    }
    for (std::size_t i = 0; i < strings.size(); ++i) {
      EXPECT_EQ(s.getString("str" + std::to_string(i), "default"), strings[i]) << when << " string " << i;
    }
  };
  expectAll(*store, "before reopening");

  // Made before reopen(), so errors logged while the old store closes count as well as those from
  // opening the file again.
  LogCapture capture;
  store = reopen(store);
  EXPECT_EQ(errorCount(capture), 0);
  expectAll(*store, "after reopening");
}

TEST_F(StoreTest, LastWriteWinsAcrossReopening) {
  auto store = Store::open(file_);
  store->setInt("Level", 3);
  store->setInt("Level", 4);
  store->setString("Name", "old");
  store->setString("Name", "new");
  store = reopen(store);
  EXPECT_EQ(store->getInt("Level"), 4);
  EXPECT_EQ(store->getString("Name"), "new");
}

TEST_F(StoreTest, MissingKeysGiveTheDefaults) {
  auto store = Store::open(file_);
  store->setInt("present", 5);
  EXPECT_FALSE(store->hasKey("missing"));
  // With no default given, a missing int reads as 0 and a missing string as "", which is why
  // callers need hasKey() to tell a stored 0 from nothing.
  EXPECT_EQ(store->getInt("missing"), 0);
  EXPECT_EQ(store->getInt("missing", -9), -9);
  EXPECT_EQ(store->getString("missing"), "");
  EXPECT_EQ(store->getString("missing", "fallback"), "fallback");
}

TEST_F(StoreTest, StoredZeroAndEmptyStringsAreNotDefaults) {
  auto store = Store::open(file_);
  store->setInt("zero", 0);
  store->setString("empty", "");
  // A default-made view has no bytes at all; it still means the empty string.
  store->setString("empty view", std::string_view());
  // A default-made view has a null data pointer. As a key it must name the same row as the literal
  // "", which is how the checks below look it up.
  store->setInt(std::string_view(), 5);
  for (const char* key : {"zero", "empty", "empty view", ""}) EXPECT_TRUE(store->hasKey(key)) << key;
  // Each default differs from the stored value, so a read that took 0 or "" for "nothing stored"
  // would return 9 or "fallback" and fail.
  EXPECT_EQ(store->getInt("zero", 9), 0);
  EXPECT_EQ(store->getString("empty", "fallback"), "");
  EXPECT_EQ(store->getString("empty view", "fallback"), "");
  EXPECT_EQ(store->getInt(""), 5);
}

using Value = std::variant<int, std::string>;

// Picks the setter by the alternative the variant holds. get_if gives null for a string, and with
// only two alternatives std::get then finds the string. The setters' results are dropped, so a
// failed write shows only when the value is read back.
void put(Store& store, std::string_view key, const Value& value) {
  if (const int* number = std::get_if<int>(&value)) {
    store.setInt(key, *number);
  } else {
    store.setString(key, std::get<std::string>(value));
  }
}

TEST_F(StoreTest, AKeyHoldsOneValueAndTheOtherKindReadsAsDefault) {
  struct Case {
    Value first;
    Value second;
  };
  // "12" is the interesting one: a string that looks like a number must not read back as one.
  const std::vector<Case> cases = {
      {std::string("hello"), 5}, {5, std::string("12")}, {std::string("7"), 0}, {0, std::string("")}};
  auto store = Store::open(file_);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string key = numberedKey(i);
    // Both writes go to one key, so the second has to replace the kind as well as the value. For
    // k1 that is 5 and then "12": getString() must give "12", while getInt(key, -1) must give -1
    // and not 12.
    put(*store, key, cases[i].first);
    put(*store, key, cases[i].second);
  }
  store = reopen(store);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string key = numberedKey(i);
    // True whichever kind is stored: hasKey() says that a value exists, not that getInt() or
    // getString() will return it.
    EXPECT_TRUE(store->hasKey(key));
    if (const int* number = std::get_if<int>(&cases[i].second)) {
      EXPECT_EQ(store->getInt(key, -1), *number) << key;
      EXPECT_EQ(store->getString(key, "default"), "default") << key;
    } else {
      EXPECT_EQ(store->getString(key, "default"), std::get<std::string>(cases[i].second)) << key;
      EXPECT_EQ(store->getInt(key, -1), -1) << key;
    }
  }
}

TEST_F(StoreTest, DeleteKeyRemovesOnlyThatKey) {
  auto store = Store::open(file_);
  store->setInt("a", 1);
  store->setString("b", "two");
  store->setInt("c", 3);
  EXPECT_TRUE(store->deleteKey("b"));
  // Deleting a key that was never there counts as success, so callers need not check hasKey()
  // first.
  EXPECT_TRUE(store->deleteKey("never written"));
  store = reopen(store);
  EXPECT_FALSE(store->hasKey("b"));
  EXPECT_EQ(store->getString("b", "gone"), "gone");
  EXPECT_EQ(store->getInt("a"), 1);
  EXPECT_EQ(store->getInt("c"), 3);
}

TEST_F(StoreTest, DeleteAllEmptiesTheStoreAndItStaysWritable) {
  auto store = Store::open(file_);
  for (int i = 0; i < 20; ++i) store->setInt(numberedKey(i), i);
  store->setString("name", "farmer");
  EXPECT_TRUE(store->deleteAll());
  // Written after deleteAll() and before the reopen, so it shows both that the emptied store takes
  // writes and that the deletion does not swallow later ones.
  EXPECT_TRUE(store->setInt("after", 8));
  store = reopen(store);
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(store->hasKey(numberedKey(i))) << i;
  EXPECT_FALSE(store->hasKey("name"));
  EXPECT_EQ(store->getInt("after"), 8);
}

TEST_F(StoreTest, KeysAreStoredVerbatim) {
  // Quotes, SQL, LIKE wildcards, parameter markers, case and embedded NULs:
  // each is its own key and none may disturb the others or the table.
  const std::vector<std::string> keys = {"'",
                                         "\"",
                                         "'; DROP TABLE settings; --",
                                         "\" OR 1=1 --",
                                         "key with spaces",
                                         "",
                                         "%",
                                         "_",
                                         "a%",
                                         "?1",
                                         ":key",
                                         "@key",
                                         "$key",
                                         "\\",
                                         "line\nbreak",
                                         "k",
                                         "K",
                                         "a",
                                         std::string("a\0b", 3),
                                         "ключ"};
  auto store = Store::open(file_);
  // Every key gets its own number, so two keys sharing a row would show up: "k" is at index 15 and
  // holds 115, "K" at 16 holds 116. If case were ignored, both would read 116.
  for (std::size_t i = 0; i < keys.size(); ++i) store->setInt(keys[i], static_cast<int>(i) + 100);
  store = reopen(store);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store->getInt(keys[i], -1), static_cast<int>(i) + 100) << "key #" << i;
  }
  // Neither key was written. They could exist only if the key with the embedded NUL were split at
  // it or had it dropped. Cutting it to "a" would fail in the loop above, as "a" would then hold
  // 118 instead of 117.
  EXPECT_FALSE(store->hasKey("b"));
  EXPECT_FALSE(store->hasKey("ab"));
}

TEST_F(StoreTest, MissingFoldersAreCreated) {
  // Two levels are missing, so creating just the last folder would not be enough.
  const std::filesystem::path nested = folder_.path() / "saves" / "profile" / "settings.db";
  auto store = Store::open(nested);
  EXPECT_FALSE(store->inMemory());
  store->setInt("Level", 2);
  store.reset();
  EXPECT_EQ(Store::open(nested)->getInt("Level"), 2);
}

TEST_F(StoreTest, AnUnusablePlaceFallsBackToMemory) {
  // The tests run as root, so a write-protected folder would not stop us; a
  // regular file where the folder should be, or a folder where the file
  // should be, does.
  const std::filesystem::path blocker = folder_.path() / "blocker";
  test::writeBytes(blocker, "a plain file");
  std::filesystem::create_directory(folder_.path() / "a folder");
  // In turn: a path whose parent is a plain file, a path that is itself a folder, and a path that
  // names no file at all.
  const std::vector<std::filesystem::path> places = {blocker / "settings.db", folder_.path() / "a folder",
                                                     ""};

  for (const std::filesystem::path& place : places) {
    // A fresh capture for each place, so the count of exactly one error applies to that opening
    // alone.
    LogCapture capture;
    auto store = Store::open(place);
    EXPECT_EQ(errorCount(capture), 1) << place;
    EXPECT_TRUE(capture.contains(place.string())) << place;
    EXPECT_TRUE(store->inMemory()) << place;
    // A named file that cannot be used holds the values for later: the writes did not reach it.
    EXPECT_EQ(store->setInt("Level", 6), place.empty()) << place;
    EXPECT_EQ(store->setString("Name", "farmer"), place.empty()) << place;
    // Reads must give the session's values in all three cases, including the two where the setters
    // returned false.
    EXPECT_EQ(store->getInt("Level"), 6) << place;
    EXPECT_EQ(store->getString("Name"), "farmer") << place;
  }
  // The failed attempts must leave the file that stood in the way as it was.
  EXPECT_EQ(test::readBytes(blocker), "a plain file");
}

TEST_F(StoreTest, InMemoryStoresAreSeparate) {
  auto first = Store::openInMemory();
  auto second = Store::openInMemory();
  EXPECT_TRUE(first->inMemory());
  // Both stores are open at this point, so a database shared between them would show the key in
  // the second one.
  first->setInt("Level", 4);
  EXPECT_EQ(first->getInt("Level"), 4);
  EXPECT_FALSE(second->hasKey("Level"));
}

TEST_F(StoreTest, AGameWithoutAStoreGetsAnInMemoryOneOfItsOwn) {
  engine::Context a;
  engine::Context b;
  ASSERT_TRUE(a.store().inMemory());
  a.store().setInt("Level", 9);
  EXPECT_FALSE(b.store().hasKey("Level")) << "each game's stand-in is its own";
  EXPECT_EQ(&a.store(), &a.store());

  auto store = Store::open(file_);
  // Passes a plain pointer: the unique_ptr here keeps ownership, and the context only uses the
  // store.
  b.setStore(store.get());
  b.store().setInt("Level", 3);
  // Read through the store itself, not through b, to show that b's write went to it. The other
  // context keeps its own 9.
  EXPECT_EQ(store->getInt("Level"), 3);
  EXPECT_EQ(a.store().getInt("Level"), 9);
}

}  // namespace
}  // namespace engine
