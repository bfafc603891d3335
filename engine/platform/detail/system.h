#pragma once
// What the machine itself is asked, one file per kind of machine: system_linux.cpp on a desktop,
// system_web.cpp in a browser. Everything above these calls is the same on both.

#include <string>

#include "engine/platform/network_status.h"

namespace engine::detail {

/// Whether a network is up: the interface scan on a desktop, the browser's own belief on a page.
Reachability systemReachability();
/// The machine's notice that its networks changed; empty where it has none.
NetworkStatus::ChangeNotice systemNetworkNotice();
/// Opens an allowed link outside the game: the desktop's opener, or a new tab.
bool openLinkWithSystem(const std::string& url);

}  // namespace engine::detail
