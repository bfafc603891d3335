#pragma once
// Opens a scene from black: a full-screen image starts opaque and clears over a short time of
// real time (so it also runs on a held game), then stops drawing.

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/ui/widgets.h"

class SceneFadeIn : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> image;  // the full-screen black image
  // How long the black takes to clear, real seconds. Default 0.5.
  float seconds = 0.5f;

  void onStart() override;
  void onFrame() override;
  static void describe(engine::FieldTable<SceneFadeIn>& t);

 private:
  float elapsed_ = 0.f;
};
