#include "engine/platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include "engine/core/context.h"
#include "engine/log/log.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/detail/system.h"
#include "engine/platform/network_status.h"

namespace engine {
namespace {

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

// The form randomId() makes: 8-4-4-4-12 lower-case hex digits. Anything else in the file was
// put there by hand or by damage, and would travel inside every event.
bool deviceIdForm(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The first line of the device-id file, at most a little more than an id; "" if there is none.
std::string readStoredId(const std::filesystem::path& file, std::string& why) {
  const int fd = openDataFile(file, O_RDONLY, why);
  if (fd < 0) return "";
  char buffer[64] = {};
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  std::string id(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
  if (std::size_t end = id.find_first_of("\r\n"); end != std::string::npos) id.resize(end);
  return id;
}

// The store's web pages for apps; a market deep link's path and query follow it.
constexpr std::string_view kStoreWebPages = "https://play.google.com/store/apps/";

}  // namespace

Platform& Context::platform() {
  if (!platform_) {
    // A game whose owner set none gets one of its own, with the defaults.
    platform_ = &local<Platform>();
  }
  return *platform_;
}

glm::ivec2 Platform::screenSize() const { return state().screen; }
void Platform::setScreenSize(glm::ivec2 size) { state().screen = size; }

const std::string& Platform::applicationId() const { return state().applicationId; }
void Platform::setApplicationId(std::string id) { state().applicationId = std::move(id); }

void Platform::setDataDirectory(std::filesystem::path dir) {
  state().dataDir = std::move(dir);
  state().deviceId.clear();
}

const std::filesystem::path& Platform::dataDirectory() const { return state().dataDir; }

std::string Platform::deviceId() {
  State& s = state();
  if (!s.deviceId.empty()) return s.deviceId;
  std::filesystem::path file = s.dataDir.empty() ? std::filesystem::path() : s.dataDir / "device-id";
  if (!file.empty()) {
    std::error_code ec;
    const bool present = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    std::string why;
    const std::string id = present ? readStoredId(file, why) : "";
    if (deviceIdForm(id)) return s.deviceId = id;
    if (present)
      Log::warning("platform: the device identifier in " + file.string() + " is not one (" +
                   (why.empty() ? "wrong form" : why) + "); a new one is made");
  }
  s.deviceId = randomId();
  if (!file.empty()) {
    // Written beside it and renamed over it: the rename replaces a link or a FIFO, never writes through it.
    const std::filesystem::path partial = file.string() + ".partial";
    std::string why;
    std::error_code ec;
    std::filesystem::remove(partial, ec);
    const int fd = openDataFile(partial, O_WRONLY | O_CREAT | O_TRUNC, why);
    const std::string line = s.deviceId + "\n";
    bool ok = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    if (ok) {
      std::filesystem::rename(partial, file, ec);
      ok = !ec;
    }
    if (!ok) {
      std::filesystem::remove(partial, ec);
      Log::error("platform: cannot keep the device identifier in " + file.string());
    }
  }
  return s.deviceId;
}

bool Platform::isDeviceId(std::string_view id) { return deviceIdForm(id); }

Reachability Platform::reachability() {
  if (state().reachability) return state().reachability();
  return NetworkStatus::scanInterfaces();
}

void Platform::overrideReachability(std::function<Reachability()> probe) {
  state().reachability = std::move(probe);
}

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
  return state().opener ? state().opener(link) : detail::openLinkWithSystem(link);
}

void Platform::overrideUrlOpener(std::function<bool(const std::string&)> opener) {
  state().opener = std::move(opener);
}

void Platform::quit() {
  if (state().quit) state().quit();
}

void Platform::onQuit(std::function<void()> handler) { state().quit = std::move(handler); }

}  // namespace engine
