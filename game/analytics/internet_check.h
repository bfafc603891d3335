#pragma once
// The connectivity watch and its signal icon. The watch lives on an object
// kept across scene loads; every frame it asks the network status and, while
// there is no network, covers the screen with one copy of the no-network panel
// template, removing it when the network returns. Each change is posted to
// analytics with the active scene's name. The panel is all that stops play:
// the watch leaves time, sound and input alone.

#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/widgets.h"

class InternetCheck : public engine::Behaviour {
 public:
  bool isToCheckInternetConnection = false;         // master switch (scene)
  std::string noInternetDialog;                     // object template of the panel (scene)
  engine::Ref<engine::SceneObject> netCheckDialog;  // the panel copy shown now, if any
  bool isDialogShown = false;                       // from showing the panel until removing it

  /// The one live watch.
  static inline engine::Ref<InternetCheck> Instance;

  /// The first watch takes charge and is kept across scenes; later ones destroy themselves.
  void onCreate() override;
  void onFrame() override;

  static void describe(engine::FieldTable<InternetCheck>& t);

 private:
  void showPanel();
  void removePanel();
  void post(bool opened) const;

  bool duplicate_ = false;  // a later copy, destroyed at the end of its first frame
};

/// A filled image that sweeps from empty to full, pauses empty and sweeps again while it is enabled.
class WifiSignalAnimation : public engine::Behaviour {
 public:
  float fillSpeed = 0.03f;                // fill added per frame (default 0.03)
  float wait = 0.5f;                      // real seconds shown empty between sweeps (default 0.5)
  engine::Ref<engine::Image> wifiSprite;  // the icon whose fill is animated (scene)
  bool isPlayAnimation = false;           // true while enabled

  void onEnable() override;
  void onDisable() override;
  /// The sweep: one fill step a frame, and the empty pause in real time.
  engine::Routine signalAnimation();

  static void describe(engine::FieldTable<WifiSignalAnimation>& t);

 private:
  int sweep_ = 0;  // counts enables; a sweep runs only while it is the latest
};
