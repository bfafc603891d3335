/*
 * Implements the tree of scene objects: paths, active flags, child links and component lists. With
 * a runtime, changes that can trigger hooks are handed to it, so that behaviours hear of them;
 * without one, setActive() and addComponent() only change stored fields and setParent() does
 * nothing. Parents own their children, while parent_ is a plain pointer back.
 */
#include "engine/core/scene_object.h"

#include "engine/core/runtime.h"

namespace engine {

SceneObject::SceneObject(Runtime* runtime, std::string name)
    : runtime_(runtime), id_(runtime ? runtime->nextId() : 0), name_(std::move(name)), transform_(this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
  if (runtime_)
    runtime_->setObjectActive(*this, active);
  else
    activeSelf_ = active;
}

RectTransform& SceneObject::addRectTransform() {
  if (!rect_) rect_ = std::make_unique<RectTransform>();
  return *rect_;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
  if (runtime_) runtime_->reparent(*this, parent, keepWorldPose);
}

// For trees still being built: if either side is live, nothing happens. Only links are set here;
// adopt() on the root later makes the whole tree live.
void SceneObject::attachDetachedChild(std::shared_ptr<SceneObject> child) {
  if (live_ || child->live_) return;
  child->parent_ = this;
  children_.push_back(std::move(child));
}

// Takes the first child that matches at each level and does not go back to try a sibling of the
// same name. An empty path gives null, not this object.
SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty() && at) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& c : at->children_) {
      if (!c->destroyed_ && c->name_ == part) {
        next = c.get();
        break;
      }
    }
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(at == this ? nullptr : at);
}

std::string SceneObject::path() const {
  std::string p = name_;
  for (const SceneObject* at = parent_; at; at = at->parent_) p = at->name_ + "/" + p;
  return p;
}

bool SceneObject::isAncestorOf(const SceneObject* other) const {
  for (; other; other = other->parent_)
    if (other == this) return true;
  return false;
}

Behaviour& SceneObject::addComponent(std::shared_ptr<Behaviour> b) {
  Behaviour& ref = *b;
  if (runtime_) {
    runtime_->attachComponent(*this, std::move(b));
  } else {
    b->object_ = this;
    components_.push_back(std::move(b));
  }
  return ref;
}

Behaviour* SceneObject::getComponent(std::string_view typeName) const {
  for (const auto& c : components_)
    if (!c->destroyed() && c->typeName() == typeName) return c.get();
  return nullptr;
}

// Only refreshes cached flags, parents first, and calls no hooks.
void SceneObject::updateActiveInHierarchy(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (auto& c : children_) c->updateActiveInHierarchy(activeInHierarchy_);
}

}  // namespace engine
