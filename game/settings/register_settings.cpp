#include "game/settings/register_settings.h"

#include "engine/audio/audio_source_component.h"
#include "game/settings/coin_manager.h"
#include "game/settings/sound_manager.h"

namespace game {

void registerSettingsBehaviours(engine::Registry& r) {
  engine::registerAudioTypes(r);
  if (!r.find("Vantrel.SoundManager")) r.addBehaviour<Vantrel::SoundManager>("Vantrel.SoundManager");
  if (!r.find("Vantrel.CoinManager")) r.addBehaviour<Vantrel::CoinManager>("Vantrel.CoinManager");
  if (!r.find("Vantrel.CoinCounter")) r.addBehaviour<Vantrel::CoinCounter>("Vantrel.CoinCounter");
}

}  // namespace game
