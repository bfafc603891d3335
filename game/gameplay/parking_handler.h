#pragma once
// Parking zones: a trigger volume the player completes by keeping the tractor
// inside until a filled UI image is full. Every physics step a tagged collider
// stays inside adds `fillingSpeed` to the image's fill; when it reaches 1 the
// zone fires `ParkingCompleteEvent` once and the indicator hides.
//
// Two classes carry the zone, for the two families of level content that use
// it; they differ only in the default tag and in their error lines.

#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/ui/widgets.h"

namespace game {

/// What sets one parking zone class apart from the other.
struct ParkingZoneTexts {
  const char* defaultTag;  // tag a freshly placed zone counts
  const char* noImage;     // error line when `parkingImage` is not set
  const char* noPicture;   // error line when the image has no picture
};

/// The parking zone itself; ParkingHandler and Vantrel::Utilities::ParkingHandler name it for content.
class ParkingZone : public engine::Behaviour {
 public:
  std::string comparingTag;                 // only bodies whose object carries this tag count
  float fillingSpeed = 0.004f;              // fill fraction per physics step inside (default 0.004)
  engine::Ref<engine::Image> parkingImage;  // the fill indicator
  bool imageBackToStartWhenExit = false;    // leaving empties the indicator
  engine::BoundEvent ParkingCompleteEvent;  // fired once when the indicator becomes full
  bool isTrigger = false;                   // set on the first entry; later entries keep the fill
  bool isFillingComplete = false;           // the indicator was full; entries are ignored

  /// The current fill fraction, 0 to 1 (the image's, or the zone's own when it has no image).
  float fillFraction() const;

  /// First frame: prepares the indicator (filled type, empty) or logs what is missing.
  void onStart() override;
  // The zone's trigger volume: entering shows the indicator, staying fills it, leaving hides it.
  void onTriggerEnter(const engine::Contact& contact) override;
  void onTriggerStay(const engine::Contact& contact) override;
  void onTriggerExit(const engine::Contact& contact) override;

  /// Declares the zone's content fields on a registered class's table.
  template <class T>
  static void describeFields(engine::FieldTable<T>& t) {
    t.field("comparingTag", &T::comparingTag)
        .field("fillingSpeed", &T::fillingSpeed)
        .field("parkingImage", &T::parkingImage)
        .field("imageBackToStartWhenExit", &T::imageBackToStartWhenExit)
        .field("ParkingCompleteEvent", &T::ParkingCompleteEvent)
        .field("isTrigger", &T::isTrigger)
        .field("isFillingComplete", &T::isFillingComplete);
  }

 protected:
  explicit ParkingZone(const ParkingZoneTexts& texts);

 private:
  bool counts(const engine::Contact& contact) const;
  void setFillFraction(float f);
  void showIndicator(bool shown);

  const ParkingZoneTexts& texts_;
  // Stands in for the image's fill when the scene gave none, so the level can still be won.
  float ownFill_ = 0.f;
};

}  // namespace game

/// The gameplay scene's parking zone; counts bodies tagged "Player" unless the scene says otherwise.
class ParkingHandler : public game::ParkingZone {
 public:
  ParkingHandler();
  static void describe(engine::FieldTable<ParkingHandler>& t) { describeFields(t); }
};

namespace Vantrel::Utilities {

/// The reusable parking zone; its tag is always set in the scene.
class ParkingHandler : public game::ParkingZone {
 public:
  ParkingHandler();
  static void describe(engine::FieldTable<ParkingHandler>& t) { describeFields(t); }
};

}  // namespace Vantrel::Utilities
