#include "engine/platform/platform.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "engine/log/log.h"
#include "engine/platform/network_status.h"

extern char** environ;

namespace engine {
namespace {

struct State {
  glm::ivec2 screen{1280, 720};
  std::filesystem::path dataDir;
  std::string deviceId;
  std::function<Reachability()> reachability;
  std::function<bool(const std::string&)> opener;
  std::function<void()> quit;
};

State& state() {
  static State s;
  return s;
}

std::string randomId() {
  std::random_device rd;
  std::uniform_int_distribution<int> hex(0, 15);
  std::string id;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
    id += "0123456789abcdef"[hex(rd)];
  }
  return id;
}

bool spawnOpener(const std::string& url) {
  // xdg-open takes the link as one argument; no shell ever sees it.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (rc != 0) {
    Log::error("platform: cannot start xdg-open to open a link");
    return false;
  }
  return true;
}

}  // namespace

glm::ivec2 Platform::screenSize() { return state().screen; }
void Platform::setScreenSize(glm::ivec2 size) { state().screen = size; }

std::string Platform::applicationId() { return "org.vantrel.tractor"; }

void Platform::setDataDirectory(std::filesystem::path dir) {
  state().dataDir = std::move(dir);
  state().deviceId.clear();
}

const std::filesystem::path& Platform::dataDirectory() { return state().dataDir; }

std::string Platform::deviceId() {
  State& s = state();
  if (!s.deviceId.empty()) return s.deviceId;
  std::filesystem::path file = s.dataDir.empty() ? std::filesystem::path() : s.dataDir / "device-id";
  if (!file.empty()) {
    std::ifstream in(file);
    std::string id;
    if (in >> id && id.size() >= 16) return s.deviceId = id;
  }
  s.deviceId = randomId();
  if (!file.empty()) {
    std::ofstream out(file, std::ios::trunc);
    out << s.deviceId << "\n";
    if (!out) Log::error("platform: cannot keep the device identifier in " + file.string());
  }
  return s.deviceId;
}

Reachability Platform::reachability() {
  if (state().reachability) return state().reachability();
  return NetworkStatus::scanInterfaces();
}

void Platform::overrideReachability(std::function<Reachability()> probe) { state().reachability = std::move(probe); }

bool Platform::isAllowedUrl(std::string_view url) {
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return url.starts_with("https://") || url.starts_with("http://") || url.starts_with("market://");
}

bool Platform::openUrl(std::string_view url) {
  if (!isAllowedUrl(url)) {
    Log::error("platform: refused to open a link that is not http, https or market: " +
               std::string(url.substr(0, 80)));
    return false;
  }
  std::string link(url);
  return state().opener ? state().opener(link) : spawnOpener(link);
}

void Platform::overrideUrlOpener(std::function<bool(const std::string&)> opener) { state().opener = std::move(opener); }

void Platform::quit() {
  if (state().quit) state().quit();
}

void Platform::onQuit(std::function<void()> handler) { state().quit = std::move(handler); }

}  // namespace engine
