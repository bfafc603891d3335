#include "engine/platform/platform.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <random>
#include <vector>

#include "engine/log/log.h"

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

// The store's web pages for apps; a market deep link's path and query follow it.
constexpr std::string_view kStoreWebPages = "https://play.google.com/store/apps/";

// Openers started and not yet ended: reaped on later opens, so none lingers as a zombie.
std::vector<pid_t>& openers() {
  static std::vector<pid_t> pids;
  return pids;
}

void reapOpeners() {
  auto& pids = openers();
  for (auto it = pids.begin(); it != pids.end();) {
    int status = 0;
    pid_t done = waitpid(*it, &status, WNOHANG);
    if (done == 0) {
      ++it;
      continue;
    }
    if (done == *it && WIFEXITED(status) && WEXITSTATUS(status) != 0)
      Log::error("platform: the link opener failed with status " + std::to_string(WEXITSTATUS(status)));
    it = pids.erase(it);
  }
}

bool spawnOpener(const std::string& url) {
  reapOpeners();
  // xdg-open takes the link as one argument; no shell ever sees it.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (rc != 0) {
    Log::error("platform: cannot start xdg-open to open a link");
    return false;
  }
  openers().push_back(pid);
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
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next)
    if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK))
      up = true;
  freeifaddrs(list);
  return up ? Reachability::ViaLocalNetwork : Reachability::NotReachable;
}

void Platform::overrideReachability(std::function<Reachability()> probe) { state().reachability = std::move(probe); }

bool Platform::isAllowedUrl(std::string_view url) {
  // Control characters and spaces never belong in a link; a space could also split it for an opener.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  for (std::string_view scheme : {"https://", "http://", "market://"})
    if (url.starts_with(scheme) && url.size() > scheme.size()) return true;
  return false;
}

std::string Platform::desktopUrl(std::string_view url) {
  constexpr std::string_view market = "market://";
  if (!url.starts_with(market)) return std::string(url);
  return std::string(kStoreWebPages) + std::string(url.substr(market.size()));
}

std::string Platform::encodeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool Platform::openUrl(std::string_view url) {
  if (!isAllowedUrl(url)) {
    Log::error("platform: refused to open a link that is not a plain http, https or market address: " +
               std::string(url.substr(0, 80)));
    return false;
  }
  std::string link = desktopUrl(url);
  return state().opener ? state().opener(link) : spawnOpener(link);
}

void Platform::overrideUrlOpener(std::function<bool(const std::string&)> opener) { state().opener = std::move(opener); }

void Platform::quit() {
  if (state().quit) state().quit();
}

void Platform::onQuit(std::function<void()> handler) { state().quit = std::move(handler); }

}  // namespace engine
