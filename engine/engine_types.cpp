/*
 * Passes one registry through the engine's modules in turn, from physics to the ads SDK, so a
 * single call registers them all; a new module's types need a call here too.
 */
#include "engine/engine_types.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source_component.h"
#include "engine/content/registry.h"
#include "engine/physics/components.h"
#include "engine/render/scene_render.h"
#include "engine/sdk/ads/ads_sdk.h"
#include "engine/ui/widgets.h"
#include "engine/vehicle/vehicle_components.h"

namespace engine {

void registerEngineTypes(Registry& registry) {
  registerPhysicsTypes(registry);
  registerVehicleTypes(registry);
  registerRenderTypes(registry);
  registerUiTypes(registry);
  registerAudioTypes(registry);
  registerAnimTypes(registry);
  registerAdsSdkTypes(registry);
}

}  // namespace engine
