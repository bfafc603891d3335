#pragma once
// What the game asks of the machine it runs on: the screen size, the
// application and device identifiers, network reachability, opening a link,
// and quitting.

#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>

namespace engine {

/// How the machine reaches the network: 0 not at all, 1 through a carrier, 2 through a local network.
enum class Reachability : int { NotReachable = 0, ViaCarrier = 1, ViaLocalNetwork = 2 };

/// The machine one game runs on; reach it through its context (`context().platform()`).
class Platform {
 public:
  /// The drawable size of the screen in pixels (set by the app from its window).
  glm::ivec2 screenSize() const;
  void setScreenSize(glm::ivec2 size);

  /// The application's identifier (set by the game at start-up, e.g. "org.vantrel.tractor").
  const std::string& applicationId() const;
  void setApplicationId(std::string id);

  /// A stable identifier of this device for this game: made once at random and kept in the data folder.
  std::string deviceId();
  /// True for an identifier of deviceId()'s form: 36 characters "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" of
  /// lower-case hex. A stored one of another form is replaced with one line.
  static bool isDeviceId(std::string_view id);
  /// Where the device identifier is kept (the data folder; set by the app).
  void setDataDirectory(std::filesystem::path dir);
  /// The data folder set by the app (empty until then): stored settings, the event log, screenshots/.
  const std::filesystem::path& dataDirectory() const;

  /// Whether a network other than loopback is up; tests may override it.
  Reachability reachability();
  void overrideReachability(std::function<Reachability()> probe);

  /// Opens an http, https or market link with the desktop's opener, as an argument vector (no shell).
  /// A market link opens the store's web page for it (a desktop has no store app). Other schemes, and
  /// links with control characters or spaces, are refused with an error line. Returns true if started.
  bool openUrl(std::string_view url);
  /// The link a desktop opens for `url`: a market deep link becomes the store's web page
  /// ("market://details?id=X" -> "https://play.google.com/store/apps/details?id=X"); others are unchanged.
  static std::string desktopUrl(std::string_view url);
  /// `value` percent-encoded for a URL's query (everything but letters, digits and "-._~").
  static std::string encodeQueryValue(std::string_view value);
  /// True if openUrl would accept the link.
  static bool isAllowedUrl(std::string_view url);
  /// Replaces the program that opens links (tests record instead of opening).
  void overrideUrlOpener(std::function<bool(const std::string&)> opener);

  /// Asks the running game to end after this frame.
  void quit();
  void onQuit(std::function<void()> handler);

 private:
  struct State {
    glm::ivec2 screen{1280, 720};
    std::string applicationId;
    std::filesystem::path dataDir;
    std::string deviceId;
    std::function<Reachability()> reachability;
    std::function<bool(const std::string&)> opener;
    std::function<void()> quit;
  };
  State& state() { return state_; }
  const State& state() const { return state_; }
  State state_;
};

}  // namespace engine
