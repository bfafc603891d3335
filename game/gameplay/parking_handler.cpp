#include "game/gameplay/parking_handler.h"

#include <string>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace game {

namespace {

constexpr ParkingZoneTexts kGameplayTexts{"Player", "No Image passed in script",
                                          "No image found in image component"};
constexpr ParkingZoneTexts kUtilityTexts{"", "No Image passed in parking handler",
                                         "Image Missing in parking image"};

// A fill this close to 1 counts as full: speeds such as 0.01 cannot be held exactly in a float, and the
// designer who typed them means "full after 100 steps", not 101.
constexpr float kFullWithin = 1e-4f;

}  // namespace

ParkingZone::ParkingZone(const ParkingZoneTexts& texts) : comparingTag(texts.defaultTag), texts_(texts) {}

float ParkingZone::fillFraction() const {
  const engine::Image* image = parkingImage.get();
  return image ? image->fillAmount() : ownFill_;
}

void ParkingZone::setFillFraction(float f) {
  if (engine::Image* image = parkingImage.get())
    image->setFillAmount(f);
  else
    ownFill_ = f < 0.f ? 0.f : (f > 1.f ? 1.f : f);
}

void ParkingZone::showIndicator(bool shown) {
  if (engine::Image* image = parkingImage.get()) image->object().setActive(shown);
}

// A zone whose tag was never set in the scene counts no body at all.
bool ParkingZone::counts(const engine::Contact& contact) const {
  return !comparingTag.empty() && contact.otherTag == comparingTag;
}

void ParkingZone::onStart() {
  engine::Image* image = parkingImage.get();
  if (!image) return engine::Log::error(texts_.noImage);
  if (!image->hasSprite()) return engine::Log::error(texts_.noPicture);
  image->type = engine::ImageType::Filled;
  image->setFillAmount(0.f);
}

void ParkingZone::onTriggerEnter(const engine::Contact& contact) {
  if (isFillingComplete || !counts(contact)) return;
  // Only the very first entry empties the indicator; later ones carry on from where the tractor left.
  if (!isTrigger) {
    isTrigger = true;
    setFillFraction(0.f);
  }
  engine::Log::info("trigger enter" + (contact.other ? contact.other->name() : std::string()));
  showIndicator(true);
}

void ParkingZone::onTriggerStay(const engine::Contact& contact) {
  if (!counts(contact)) return;
  setFillFraction(fillFraction() + fillingSpeed);
  if (isFillingComplete || fillFraction() < 1.f - kFullWithin) return;
  setFillFraction(1.f);
  isFillingComplete = true;
  showIndicator(false);
  ParkingCompleteEvent.fire();
}

void ParkingZone::onTriggerExit(const engine::Contact& contact) {
  if (!counts(contact)) return;
  showIndicator(false);
  if (imageBackToStartWhenExit) setFillFraction(0.f);
}

}  // namespace game

ParkingHandler::ParkingHandler() : ParkingZone(game::kGameplayTexts) {}

Vantrel::Utilities::ParkingHandler::ParkingHandler() : ParkingZone(game::kUtilityTexts) {}
