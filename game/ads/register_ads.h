#pragma once

namespace engine {
class Registry;
}

namespace game {
/// Registers the advertising types: AdsController, AdsHandler and the "Vantrel.AdsSettings" asset.
void registerAdsTypes(engine::Registry& r);
}  // namespace game
