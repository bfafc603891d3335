#pragma once
// The loading screen between screens: it waits a moment, gives the ads a
// chance to show an interstitial, and opens the scene stored under
// "SceneToLoad". In the start-up scene it always leads to the main menu.

#include <string>

#include "engine/content/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"

namespace Vantrel {

class LoadingManager : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> loadingScreen;
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Text> loadingText;

  void onStart() override;
  /// Starts the move to `sceneName`.
  void LoadScene(std::string sceneName);
  static void describe(engine::FieldTable<LoadingManager>& t);

 private:
  engine::Routine loadAsychronously(std::string sceneName);
};

}  // namespace Vantrel
