/*
 * Builds the store addresses for this app and its maker, and loads the settings asset that holds
 * the configurable parts.
 */
#include "game/menus/store_links.h"

#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/platform/platform.h"

namespace Vantrel {

std::string StoreLinks::rateLink(const std::string& applicationId) {
  return "market://details?id=" + engine::Platform::encodeQueryValue(applicationId);
}

std::string StoreLinks::moreAppsLink() const {
  // The query is appended as is, so moreAppsPage must not bring a query of its own.
  return moreAppsPage + "?id=" + engine::Platform::encodeQueryValue(developerName);
}

std::shared_ptr<StoreLinks> StoreLinks::load(engine::Context& context) {
  std::shared_ptr<StoreLinks> links;
  if (engine::ContentLibrary* library = context.findContent())
    links = std::dynamic_pointer_cast<StoreLinks>(library->loadSettings(assetName));
  // No content library, an empty result or an asset of another type all leave links null; the
  // caller then gets a new object with the default fields instead of a null pointer.
  return links ? links : std::make_shared<StoreLinks>();
}

void StoreLinks::describe(engine::FieldTable<StoreLinks>& t) {
  t.field("moreAppsPage", &StoreLinks::moreAppsPage)
      .field("developerName", &StoreLinks::developerName)
      .field("privacyPolicyPage", &StoreLinks::privacyPolicyPage);
}

}  // namespace Vantrel
