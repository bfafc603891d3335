/*
 * Keeps the holds in force in one list and works out what they allow together. Each query combines
 * the whole list, the lowest value for the two scales and any-of for the flags, so holds can come
 * and go in any order with nothing saved or restored. A change to the list ends in changed().
 */
#include "engine/core/holds.h"

#include <algorithm>

#include "engine/core/behaviour.h"

namespace engine {

Holds::Id Holds::take(HoldDesc desc, Behaviour* owner) {
  Hold h;
  h.id = ++lastId_;
  desc.timeScale = std::clamp(desc.timeScale, 0.f, 1.f);
  desc.volume = std::clamp(desc.volume, 0.f, 1.f);
  h.desc = std::move(desc);
  // Kept apart from the reference, because a reference never set also reads as destroyed;
  // dropOrphans() must spare holds taken without an owner.
  h.owned = owner != nullptr;
  if (owner) h.owner = Ref<Behaviour>(owner);
  holds_.push_back(std::move(h));
  changed();
  return holds_.back().id;
}

bool Holds::release(Id id) {
  if (id == 0) return false;
  const auto n = std::erase_if(holds_, [id](const Hold& h) { return h.id == id; });
  if (n == 0) return false;
  changed();
  return true;
}

bool Holds::held(Id id) const {
  return id != 0 && std::any_of(holds_.begin(), holds_.end(), [id](const Hold& h) { return h.id == id; });
}

float Holds::timeScale() const {
  float scale = 1.f;
  // Holds at 0.5 and 0 give 0; releasing the second gives 0.5 again.
  for (const Hold& h : holds_) scale = std::min(scale, h.desc.timeScale);
  return scale;
}

float Holds::volume() const {
  float volume = 1.f;
  for (const Hold& h : holds_) volume = std::min(volume, h.desc.volume);
  return volume;
}

bool Holds::focusHeld() const {
  return std::any_of(holds_.begin(), holds_.end(), [](const Hold& h) { return h.desc.holdsFocus; });
}

bool Holds::modalHeld(Id except) const {
  return std::any_of(holds_.begin(), holds_.end(),
                     [except](const Hold& h) { return h.desc.modal && h.id != except; });
}

std::vector<std::string> Holds::what() const {
  std::vector<std::string> out;
  out.reserve(holds_.size());
  for (const Hold& h : holds_) out.push_back(h.desc.what);
  return out;
}

void Holds::dropOrphans() {
  const auto n = std::erase_if(holds_, [](const Hold& h) { return h.owned && h.owner.destroyed(); });
  if (n > 0) changed();
}

void Holds::clear() {
  if (holds_.empty()) return;
  holds_.clear();
  changed();
}

void Holds::changed() {
  if (onChange_) onChange_();
}

}  // namespace engine
