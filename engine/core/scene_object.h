#pragma once
// A scene object: name, tag, its own active flag, ordered children, a
// transform (and a rectangle transform for UI), and its behaviours.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace engine {

class Behaviour;
class Runtime;

class SceneObject : public std::enable_shared_from_this<SceneObject> {
 public:
  SceneObject(Runtime* runtime, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  /// The object's own active flag.
  bool activeSelf() const { return activeSelf_; }
  /// Active and every parent active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates the object; behaviours are enabled or disabled to match.
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  /// The UI layout, or null for objects that are not UI elements.
  RectTransform* rectTransform() { return rect_.get(); }
  const RectTransform* rectTransform() const { return rect_.get(); }
  RectTransform& addRectTransform();

  SceneObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  SceneObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  /// Moves the object under `parent` (null: a root of its scene), keeping its world pose if asked.
  void setParent(SceneObject* parent, bool keepWorldPose = true);
  /// Links a child into a tree that is not live yet (loaders build trees this way).
  void attachDetachedChild(std::shared_ptr<SceneObject> child);
  /// A descendant by relative path ("HUD/TimerText"), or null.
  SceneObject* find(std::string_view path) const;
  /// The path from the scene root ("Canvas/HUD/TimerText").
  std::string path() const;
  /// True if `other` is this object or lies below it.
  bool isAncestorOf(const SceneObject* other) const;

  const std::vector<std::shared_ptr<Behaviour>>& components() const { return components_; }
  /// Adds a behaviour; its lifecycle starts at once if the object is active.
  template <class T>
  T& addComponent();
  Behaviour& addComponent(std::shared_ptr<Behaviour> b);
  /// The first component of type T on this object, or null.
  template <class T>
  T* getComponent() const;
  /// The first component registered under `typeName`, or null.
  Behaviour* getComponent(std::string_view typeName) const;
  /// Components of type T on this object and its descendants, in hierarchy order.
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false);
  template <class T>
  T* getComponentInChildren(bool includeInactive = false);

  bool destroyed() const { return destroyed_; }
  /// Part of the running world (its behaviours' lifecycle runs).
  bool live() const { return live_; }
  bool destroyRequested() const { return destroyRequested_; }
  Runtime& runtime() const {
    ENGINE_ASSERT(runtime_ != nullptr, "SceneObject::runtime() called on an object built without a runtime");
    return *runtime_;
  }
  std::uint64_t id() const { return id_; }
  std::shared_ptr<SceneObject> sharedFromThis() { return shared_from_this(); }

  /// Walks this object and its descendants depth-first (parents before children).
  template <class F>
  void visit(F&& f, bool includeInactive = true);

 private:
  friend class Runtime;
  void updateActiveInHierarchy(bool parentActive);

  Runtime* runtime_;
  std::uint64_t id_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until the object joins a live scene
  bool live_ = false;               // part of the running world (lifecycle runs)
  bool destroyed_ = false;
  bool destroyRequested_ = false;
  Transform transform_;
  std::unique_ptr<RectTransform> rect_;
  SceneObject* parent_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::shared_ptr<Behaviour>> components_;
};

}  // namespace engine

#include "engine/core/behaviour.h"
#include "engine/core/type_directory.h"

namespace engine {

template <class T>
T& SceneObject::addComponent() {
  auto b = std::make_shared<T>();
  b->setHooks(hooksOf<T>());
  if (const TypeDirectory::Entry* e = TypeDirectory::find(typeid(T))) b->setTypeInfo(e->info, e->name);
  T& ref = *b;
  addComponent(std::move(b));
  return ref;
}

template <class T>
T* SceneObject::getComponent() const {
  for (const auto& c : components_)
    if (!c->destroyed())
      if (T* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class F>
void SceneObject::visit(F&& f, bool includeInactive) {
  if (!includeInactive && !activeInHierarchy_) return;
  f(*this);
  // Index loop: a visitor may add children.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->visit(f, includeInactive);
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) {
  std::vector<T*> out;
  visit(
      [&](SceneObject& o) {
        for (const auto& c : o.components_)
          if (!c->destroyed())
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      },
      includeInactive);
  return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) {
  auto all = getComponentsInChildren<T>(includeInactive);
  return all.empty() ? nullptr : all.front();
}

}  // namespace engine
