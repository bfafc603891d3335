// The store's reader against any bytes where its file should be (a damaged, cut short or
// hand-made file), then against any value: what was written reads back, and nothing crashes.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log/log_output.h"
#include "engine/store/store.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
  static const fs::path dir = fs::temp_directory_path() / ("store-fuzz-" + std::to_string(::getpid()));
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::LogOutput::setEcho(false);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(folder(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& dir = folder();
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "store.db", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::unique_ptr<engine::Store> store = engine::Store::open(dir / "store.db");
  for (const char* key : {"TotalCoins", "SceneToLoad", "UnlockedLevelsCount", "SelectedLevel"}) {
    (void)store->getInt(key, -1);
    (void)store->getString(key, "none");
  }
  // The input as a key and as a value: each reads back as it was written, in the file or held.
  const std::string text(reinterpret_cast<const char*>(data), size);
  store->setString("Fuzz", text);
  if (text.size() <= engine::Store::kMaxValueBytes && store->getString("Fuzz", "") != text) __builtin_trap();
  store->setInt(text, static_cast<int>(size));
  if (text.size() <= engine::Store::kMaxValueBytes && store->getInt(text, -1) != static_cast<int>(size))
    __builtin_trap();
  return 0;
}
