/*
 * Pairs each settings-side type with the name string it is registered under, the settings asset
 * through addSettings and the behaviours through addBehaviour.
 */
#include "game/settings/register_settings.h"

#include "game/settings/coin_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/sound_manager.h"

namespace game {

void registerSettingsTypes(engine::Registry& r) {
  r.addSettings<Vantrel::GameSettings>("Vantrel.GameSettings");
  r.addBehaviour<Vantrel::SoundManager>("Vantrel.SoundManager");
  r.addBehaviour<Vantrel::CoinManager>("Vantrel.CoinManager");
  r.addBehaviour<Vantrel::CoinCounter>("Vantrel.CoinCounter");
}

}  // namespace game
