#pragma once
// Runs the tractor program and captures what it prints and its exit status.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace e2e {

struct Result {
  int status = -1;
  std::string output;  // standard output and standard error together
};

/// Runs a shell command line and captures what it prints (both streams) and its exit status.
inline Result runCommand(const std::string& commandLine) {
  Result r;
  std::string cmd = commandLine + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

/// The config folder the test runs use unless a test names its own: one per test process, so no run reads
/// the options of the person running the tests, and every process starts as a first start would.
inline const std::string& testConfigHome() {
  struct Home {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 (std::string("tractor-test-config-") + std::to_string(::getpid()));
    std::string text = path.string();
    Home() { std::filesystem::create_directories(path); }
    ~Home() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Home home;
  return home.text;
}

/// The window the runs open unless a test names a size (or reads one from the options): the smallest that
/// still lays every screen out as a wide phone does, so a run pays for its logic, not for pixels.
inline constexpr const char* kSmallWindow = "--size 320x180";

/// Whether a run opens the small window or the size its arguments or options give.
enum class Window { Small, AsGiven };

/// Runs the program with `args`; `env` ("NAME=value ...") is put before the command. Unless the
/// arguments name a size or `window` says otherwise, the run opens the small window.
inline Result runTractor(const std::string& args, const std::string& env = "",
                         Window window = Window::Small) {
  std::string vars = env;
  if (vars.find("XDG_CONFIG_HOME=") == std::string::npos)
    vars = std::string("XDG_CONFIG_HOME=") + testConfigHome() + (vars.empty() ? "" : std::string(" ") + vars);
  std::string line = std::string("env ") + vars + " " + std::string(TRACTOR_BINARY) + " ";
  if (window == Window::Small && args.find("--size") == std::string::npos)
    line.append(kSmallWindow).append(" ");
  return runCommand(line + args);
}

/// A fresh folder under the system's temporary folder, removed when the test ends.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& name) {
    path = std::filesystem::temp_directory_path() /
           (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace e2e

#include <fstream>

#include "engine/store/store.h"

namespace e2e {

/// Readies a data folder for a run that is not about ads: the privacy question already answered and an SDK
/// settings copy with no fill, so no ad stands between the screens (tests of the ads themselves skip this).
inline void withoutAds(const std::filesystem::path& data) {
  std::filesystem::create_directories(data);
  std::ofstream(data / "Ads SDK.json") << R"({"type": "AdsSdkSettings", "fill": 0})";
  std::unique_ptr<engine::Store> store = engine::Store::open(data / "store.db");
  store->setInt("AdsSdkPrivacyConsent", 1);
}

}  // namespace e2e
