#include <emscripten.h>

#include <memory>

#include "engine/log/log.h"
#include "engine/platform/detail/system.h"

namespace engine::detail {
namespace {

// A page cannot look at the machine's interfaces: navigator.onLine is the browser's own belief,
// "false" only when it knows there is no network, so a true is at best a local network.
EM_JS(int, browserOnline, (), { return (typeof navigator == "undefined" || navigator.onLine) ? 1 : 0; });

// Counts the browser's online and offline events, so a change is seen before the kept answer expires.
EM_JS(int, browserNetworkChanges, (), {
  if (!Module.tractorNetworkChanges) {
    Module.tractorNetworkChanges = {count : 0};
    var bump = function() { Module.tractorNetworkChanges.count++; };
    window.addEventListener("online", bump);
    window.addEventListener("offline", bump);
  }
  return Module.tractorNetworkChanges.count;
});

// A new tab that cannot reach back into the game's page; false if the browser blocked it.
// With noopener the browser returns null even when the tab opened, so only a throw is a refusal.
EM_JS(int, browserOpenTab, (const char* url), {
  try {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return 1;
  } catch (e) {
    return 0;
  }
});

}  // namespace

Reachability systemReachability() {
  return browserOnline() ? Reachability::ViaLocalNetwork : Reachability::NotReachable;
}

NetworkStatus::ChangeNotice systemNetworkNotice() {
  auto seen = std::make_shared<int>(browserNetworkChanges());
  return [seen] {
    const int now = browserNetworkChanges();
    const bool changed = now != *seen;
    *seen = now;
    return changed;
  };
}

bool openLinkWithSystem(const std::string& url) {
  if (browserOpenTab(url.c_str()) == 0) {
    Log::error("platform: the browser refused to open a new tab for a link");
    return false;
  }
  return true;
}

}  // namespace engine::detail
