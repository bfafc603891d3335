#include "game/settings/register_settings.h"

#include "engine/audio/audio_source_component.h"
#include "game/settings/sound_manager.h"

namespace game {

void registerSettingsBehaviours(engine::Registry& r) {
  engine::registerAudioTypes(r);
  if (!r.find("Vantrel.SoundManager")) r.addBehaviour<Vantrel::SoundManager>("Vantrel.SoundManager");
}

}  // namespace game
