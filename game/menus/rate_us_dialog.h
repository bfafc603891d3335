#pragma once
// The rating dialog: the result screen counts wins up and losses down in the
// stored "RateUsDialogCount", and at 2 the dialog shows and the count starts
// again from 0. Choosing to rate sets it to -2, so four more wins pass first.

#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace Vantrel {

class RateUsDialog : public engine::Behaviour {
 public:
  /// The rating dialog keeper of the current scene.
  static inline engine::Ref<RateUsDialog> Instance;

  std::string rateUsDialogTemplate;               // object template of the dialog (scene)
  engine::Ref<engine::SceneObject> rateUsDialog;  // the last dialog made

  /// A won level: one more toward the dialog; at 2 it shows.
  void addRateUsCount();
  /// A lost level: one further from the dialog (no lower bound).
  void subtractRateUsCount();

  void onCreate() override;
  static void describe(engine::FieldTable<RateUsDialog>& t);
};

class RateDialogButtonHandler : public engine::Behaviour {
 public:
  /// The store's page of this game: market://details?id=<application id>.
  static std::string storeLink(engine::Context& context);

  /// Rate: opens the store page and closes the dialog.
  void rateUsButtonClicked();
  void notNowButtonClicked();
  void onCreate() override;
  void onFrame() override;
  void onDestroy() override;
  static void describe(engine::FieldTable<RateDialogButtonHandler>& t);

 private:
  void hideNatives();
  std::vector<int> hiddenNatives_;  // native placements (numbered from 1) taken off while it is up
};

}  // namespace Vantrel
