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

class Platform {
 public:
  /// The drawable size of the screen in pixels (set by the app from its window).
  static glm::ivec2 screenSize();
  static void setScreenSize(glm::ivec2 size);

  /// The application's identifier ("org.vantrel.tractor").
  static std::string applicationId();

  /// A stable identifier of this device for this game: made once at random and kept in the data folder.
  static std::string deviceId();
  /// Where the device identifier is kept (the data folder; set by the app).
  static void setDataDirectory(std::filesystem::path dir);

  /// Whether a network other than loopback is up; tests may override it.
  static Reachability reachability();
  static void overrideReachability(std::function<Reachability()> probe);

  /// Opens an http, https or market link with the desktop's opener, as an argument vector (no shell).
  /// A market link opens the store's web page for it (a desktop has no store app). Other schemes, and
  /// links with control characters or spaces, are refused with an error line. Returns true if started.
  static bool openUrl(std::string_view url);
  /// The link a desktop opens for `url`: a market deep link becomes the store's web page
  /// ("market://details?id=X" -> "https://play.google.com/store/apps/details?id=X"); others are unchanged.
  static std::string desktopUrl(std::string_view url);
  /// `value` percent-encoded for a URL's query (everything but letters, digits and "-._~").
  static std::string encodeQueryValue(std::string_view value);
  /// True if openUrl would accept the link.
  static bool isAllowedUrl(std::string_view url);
  /// Replaces the program that opens links (tests record instead of opening).
  static void overrideUrlOpener(std::function<bool(const std::string&)> opener);

  /// Asks the running game to end after this frame.
  static void quit();
  static void onQuit(std::function<void()> handler);
};

}  // namespace engine
