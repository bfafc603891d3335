#pragma once
// Where the main menu's outbound links lead: the maker's page of apps on the
// store and the privacy policy. A settings asset ("Store Links"), so a build
// can change them without code; the rate link is the store's deep link to this
// app, made from the application identifier at run time.

#include <memory>
#include <string>

#include "engine/content/registry.h"

namespace Vantrel {

class StoreLinks : public engine::SettingsAsset {
 public:
  static constexpr const char* assetName = "Store Links";

  std::string moreAppsPage =
      "https://play.google.com/store/apps/developer";                    // the store's list of a maker's apps
  std::string developerName = "Vantrel Games";                           // the maker's name on the store
  std::string privacyPolicyPage = "https://vantrel.org/privacy-policy";  // the maker's privacy policy

  /// The store's deep link to this app's details page ("market://details?id=<application id>").
  static std::string rateLink(const std::string& applicationId);
  /// The more-apps page with the developer name as its `id` query value, URL-encoded.
  std::string moreAppsLink() const;

  /// The asset from the content, or the defaults above when it is missing.
  static std::shared_ptr<StoreLinks> load(engine::Context& context);
  static void describe(engine::FieldTable<StoreLinks>& t);
};

}  // namespace Vantrel
