/*
 * Binds each UI behaviour class to the name string it is registered under. The string spells out
 * the class's namespaces with dots, so classes declared outside a namespace appear bare.
 */
#include "game/ui/register_ui.h"

#include "engine/anim/animator.h"
#include "game/ui/animator_adapters.h"
#include "game/ui/black_out_fade.h"
#include "game/ui/guidance_marker.h"
#include "game/ui/loading_bar.h"
#include "game/ui/scene_fade_in.h"
#include "game/ui/screen_components.h"
#include "game/ui/steering_wheel_drawing.h"
#include "game/ui/text_effects.h"
#include "game/ui/ui_animation_handler.h"

namespace game {

void registerUiBehaviours(engine::Registry& r) {
  r.addBehaviour<Vantrel::Utilities::UiAnimationHandler>("Vantrel.Utilities.UiAnimationHandler");
  r.addBehaviour<Vantrel::Utilities::EffectControl>("Vantrel.Utilities.EffectControl");
  r.addBehaviour<Vantrel::AnimateText>("Vantrel.AnimateText");
  r.addBehaviour<Vantrel::Typer>("Vantrel.Typer");
  r.addBehaviour<BlackOutFadeInOut>("BlackOutFadeInOut");
  // Two classes share this short name, and only the prefix tells them apart. They are not
  // interchangeable: this one describes parametersList, the next one booleanParameters and
  // triggerParameters.
  r.addBehaviour<MyAnimatorController>("MyAnimatorController");
  r.addBehaviour<Vantrel::Utilities::MyAnimatorController>("Vantrel.Utilities.MyAnimatorController");
  r.addBehaviour<Vantrel::Utilities::RotationHandler>("Vantrel.Utilities.RotationHandler");
  // Declared beside the Vantrel.Utilities screen components but outside their namespace, hence no
  // prefix.
  r.addBehaviour<ScreenResolutionHandler>("ScreenResolutionHandler");
  r.addBehaviour<Vantrel::Utilities::OnClickCanvasButton>("Vantrel.Utilities.OnClickCanvasButton");
  r.addBehaviour<Vantrel::Utilities::Comment>("Vantrel.Utilities.Comment");
  r.addBehaviour<GuidanceMarker>("GuidanceMarker");
  r.addBehaviour<SteeringWheelDrawing>("SteeringWheelDrawing");
  r.addBehaviour<LoadingBar>("LoadingBar");
  r.addBehaviour<SceneFadeIn>("SceneFadeIn");
}

}  // namespace game
