/*
 * Runs one game: it keeps the object tree, delivers the lifecycle calls and drives the frame.
 * Objects enter through adopt(), which links a whole batch before activate() creates and then
 * enables its behaviours; later changes of activity go through applyHierarchyChange(), which
 * compares the subtree before and after. Destruction requests wait in queues for
 * processDestroys(), and a disabled behaviour leaves a null slot in its hook lists until
 * compactLists(), so a walk in progress keeps its positions. tick() sets the order of these steps,
 * with a requested scene load near its end.
 */
#include "engine/core/runtime.h"

#include <algorithm>

#include "engine/log/log.h"

namespace engine {
namespace {
// Objects of a subtree in pre-order (parents before children).
void collect(SceneObject& root, std::vector<SceneObject*>& out) {
  root.visit([&](SceneObject& o) { out.push_back(&o); });
}
}  // namespace

Runtime::Runtime(Context& context) : context_(&context) {
  holds_.onChange([this] { applyHolds(); });
}

Runtime::Runtime() : ownContext_(std::make_unique<Context>()), context_(ownContext_.get()) {
  holds_.onChange([this] { applyHolds(); });
}

void Runtime::applyHolds() {
  // The clock takes the new scale before any system hears of the change.
  clock_.setHeldScale(holds_.timeScale());
  // A hold's owner may add or remove a system from inside the call: walk a copy.
  const std::vector<System*> systems = systems_;
  for (System* s : systems) s->holdsChanged(*this, holds_);
}

Runtime::~Runtime() {
  // Behaviours still get their disable and destroy calls so that they leave every
  // list they joined, but no system sees them any more.
  while (!systems_.empty()) removeSystem(systems_.back());
  routines_.clear();
  // Walks a copy, since destroyNow() erases each root from the list that holds it.
  std::vector<std::shared_ptr<SceneObject>> roots = sceneRoots_;
  roots.insert(roots.end(), keptRoots_.begin(), keptRoots_.end());
  for (auto& root : roots) destroyNow(*root);
  processDestroys();
  // An onDestroy above can still start a routine, because its object reads as active until its
  // behaviours are done.
  routines_.clear();
  sceneRoots_.clear();
  keptRoots_.clear();
}

void System::leaveRuntime() {
  if (runtime_) runtime_->removeSystem(this);
}

void Runtime::addSystem(System* system) {
  ENGINE_ASSERT(system != nullptr, "Runtime::addSystem takes a system, not null");
  if (system->runtime_ == this) return;
  // A system serves one runtime at a time: it leaves the former one, with its detached() call,
  // before it joins this one.
  system->leaveRuntime();
  systems_.push_back(system);
  system->runtime_ = this;
  system->attached(*context_);
  // Tells a system that joins while holds are in force what they are, instead of leaving it
  // unaware until the next change.
  system->holdsChanged(*this, holds_);
}

void Runtime::removeSystem(System* system) {
  if (system == nullptr || system->runtime_ != this) return;
  std::erase(systems_, system);
  // The link is cut before detached() runs, so a second removal from inside that call returns at
  // the check above.
  system->runtime_ = nullptr;
  system->detached(*context_);
}

// ---- objects -------------------------------------------------------------

std::shared_ptr<SceneObject> Runtime::newDetachedObject(std::string name) {
  return std::make_shared<SceneObject>(this, std::move(name));
}

SceneObject& Runtime::createObject(std::string name, SceneObject* parent) {
  auto obj = newDetachedObject(std::move(name));
  adopt({obj}, parent);
  return *obj;
}

void Runtime::adopt(const std::vector<std::shared_ptr<SceneObject>>& roots, SceneObject* parent) {
  // Under a destroyed parent the new objects would be unreachable, so they become scene roots.
  if (parent && parent->destroyed()) parent = nullptr;
  std::vector<SceneObject*> all;
  for (const auto& root : roots) {
    root->parent_ = parent;
    if (parent)
      parent->children_.push_back(root);
    else
      sceneRoots_.push_back(root);
    root->updateActiveInHierarchy(parent ? parent->activeInHierarchy() : true);
    root->visit([&](SceneObject& o) {
      o.live_ = true;
      for (auto& c : o.components_) {
        c->object_ = &o;
        if (c->id_ == 0) c->id_ = nextId();
      }
      all.push_back(&o);
    });
  }
  // Gathered only after every root is linked and live. With roots A and B in one batch, an
  // onCreate in A can already find B.
  std::vector<SceneObject*> active;
  for (SceneObject* o : all)
    if (o->activeInHierarchy()) active.push_back(o);
  activate(active);
}

SceneObject* Runtime::instantiate(std::string_view templateName, SceneObject* parent) {
  if (!content_) {
    Log::error("core: instantiate: no content is loaded, cannot copy template '" + std::string(templateName) +
               "'");
    return nullptr;
  }
  std::string error;
  auto obj = content_->buildTemplate(*this, templateName, error);
  if (!obj) {
    Log::error(error);
    return nullptr;
  }
  // The copy's onCreate and onEnable run in here, before the caller gets the pointer; onStart
  // waits for the next runStarts().
  adopt({obj}, parent);
  return obj.get();
}

void Runtime::attachComponent(SceneObject& object, std::shared_ptr<Behaviour> b) {
  Behaviour& ref = *b;
  ref.object_ = &object;
  ref.id_ = nextId();
  object.components_.push_back(std::move(b));
  // On an object that is inactive or not yet adopted the component stays silent; activate()
  // creates it when the object comes alive.
  if (object.live_ && object.activeInHierarchy()) {
    ref.created_ = true;
    ref.onCreate();
    if (ref.enabled_ && !ref.destroyed_ && object.activeInHierarchy()) enableBehaviour(ref);
  }
}

template <class T>
void Runtime::requestDestroy(T* target, float delay, std::vector<Ref<T>>& queue) {
  if (!target || target->destroyed_) return;
  // A delayed request is a timed call holding a weak reference, so a target that goes earlier
  // makes it do nothing. It does not set destroyRequested_: destroy(o, 5) followed by destroy(o)
  // still queues o at once.
  if (delay > 0.f) {
    Ref<T> later(target);
    timedCalls_.schedule(0, "destroy", clock_.gameTime(), delay, -1.0, [this, later] {
      if (T* t = later.get()) destroy(t);
    });
    return;
  }
  if (target->destroyRequested_) return;
  target->destroyRequested_ = true;
  queue.push_back(Ref<T>(target));
}

void Runtime::destroy(SceneObject* object, float delay) { requestDestroy(object, delay, destroyObjects_); }
void Runtime::destroy(Behaviour* behaviour, float delay) {
  requestDestroy(behaviour, delay, destroyBehaviours_);
}

std::vector<std::shared_ptr<SceneObject>>& Runtime::rootListOf(SceneObject& root) {
  auto inKept = std::find_if(keptRoots_.begin(), keptRoots_.end(), [&](auto& p) { return p.get() == &root; });
  return inKept != keptRoots_.end() ? keptRoots_ : sceneRoots_;
}

void Runtime::removeFromParent(SceneObject& object) {
  // The list must be chosen while parent_ is still set; for a root, rootListOf() tells kept
  // objects from scene ones.
  auto& list = object.parent_ ? object.parent_->children_ : rootListOf(object);
  std::erase_if(list, [&](auto& p) { return p.get() == &object; });
  object.parent_ = nullptr;
}

void Runtime::keepAcrossScenes(SceneObject* object) {
  if (!object || object->destroyed_) return;
  if (object->parent_) {
    Log::warning("core: keepAcrossScenes: " + object->path() +
                 " is not a root object; moving it to the root");
    // The move puts the object in sceneRoots_, where the search below expects it.
    reparent(*object, nullptr, true);
  }
  auto it = std::find_if(sceneRoots_.begin(), sceneRoots_.end(), [&](auto& p) { return p.get() == object; });
  if (it == sceneRoots_.end()) return;  // kept already
  // Copied before the erase, which invalidates the iterator and drops the scene list's own
  // pointer.
  keptRoots_.push_back(*it);
  sceneRoots_.erase(it);
}

void Runtime::reparent(SceneObject& object, SceneObject* parent, bool keepWorldPose) {
  // Moving an object under its own descendant would cut the branch off in a loop. A root
  // reparented to null also stops here, so a kept root stays kept.
  if (parent == object.parent_ || (parent && object.isAncestorOf(parent))) return;
  glm::vec3 pos = object.transform().position();
  glm::quat rot = object.transform().rotation();
  // Holds the object alive between leaving the old list and joining the new one.
  std::shared_ptr<SceneObject> self = object.shared_from_this();
  removeFromParent(object);
  object.parent_ = parent;
  if (parent)
    parent->children_.push_back(self);
  else
    sceneRoots_.push_back(self);
  if (keepWorldPose) {
    object.transform().setPosition(pos);
    object.transform().setRotation(rot);
  }
  // A detached object has no lifecycle yet; adopt() works out its activity later.
  if (!object.live_) return;
  applyHierarchyChange(object,
                       [&] { object.updateActiveInHierarchy(parent ? parent->activeInHierarchy() : true); });
}

// ---- activation ----------------------------------------------------------

void Runtime::setObjectActive(SceneObject& object, bool active) {
  if (object.activeSelf_ == active) return;
  // Only the flag is stored for a detached object; adopt() derives the state in the hierarchy from
  // it and makes the calls.
  if (!object.live_ || object.destroyed_) {
    object.activeSelf_ = active;
    return;
  }
  applyHierarchyChange(object, [&] {
    object.activeSelf_ = active;
    object.updateActiveInHierarchy(object.parent_ ? object.parent_->activeInHierarchy() : true);
  });
}

void Runtime::applyHierarchyChange(SceneObject& root, const std::function<void()>& change) {
  // Only objects whose activity in the hierarchy really changed get calls. Deactivating P with an
  // active child A and a child B switched off by itself puts P and A in `off`; B was inactive
  // already and hears nothing.
  std::vector<SceneObject*> subtree;
  collect(root, subtree);
  std::vector<bool> was;
  was.reserve(subtree.size());
  for (SceneObject* o : subtree) was.push_back(o->activeInHierarchy());
  change();
  std::vector<SceneObject*> on, off;
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    if (!was[i] && subtree[i]->activeInHierarchy()) on.push_back(subtree[i]);
    if (was[i] && !subtree[i]->activeInHierarchy()) off.push_back(subtree[i]);
  }
  // Objects that went inactive hear it before those that came alive.
  deactivate(off);
  activate(on);
}

void Runtime::activate(const std::vector<SceneObject*>& objects) {
  // Every behaviour of the batch is created before any is enabled.
  for (SceneObject* o : objects) {
    // Goes by index and rereads the size, because onCreate may attach components and reallocate
    // the vector.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Behaviour& b = *o->components_[i];
      if (b.created_ || b.destroyed_ || !o->activeInHierarchy()) continue;
      b.created_ = true;
      b.onCreate();
    }
  }
  for (SceneObject* o : objects) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Behaviour& b = *o->components_[i];
      // Asked afresh, since an onCreate may have disabled a behaviour or deactivated an object.
      // One that was enabled during the first pass is live already and is skipped.
      if (b.enabled_ && !b.live_ && !b.destroyed_ && o->activeInHierarchy()) enableBehaviour(b);
    }
  }
}

void Runtime::deactivate(const std::vector<SceneObject*>& objects) {
  for (SceneObject* o : objects) {
    // Routines stop before the behaviours get onDisable, so none resumes on an inactive object.
    routines_.stopAll(o->id());
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Behaviour& b = *o->components_[i];
      if (b.live_) disableBehaviour(b);
    }
  }
}

void Runtime::setBehaviourEnabled(Behaviour& b, bool enabled) {
  if (b.enabled_ == enabled || b.destroyed_) return;
  b.enabled_ = enabled;
  // For an inactive object the flag is enough: activate() reads it when the object comes alive.
  if (!b.object_->activeInHierarchy()) return;
  if (enabled) {
    // Happens when another behaviour's onCreate enables this one before its turn in activate(),
    // which then finds it created and does not create it twice.
    if (!b.created_) {
      b.created_ = true;
      b.onCreate();
    }
    if (b.enabled_ && !b.live_) enableBehaviour(b);
  } else if (b.live_) {
    disableBehaviour(b);
  }
}

void Runtime::enableBehaviour(Behaviour& b) {
  // Set before onEnable, so a behaviour that disables itself in there is seen as live and leaves
  // the lists properly.
  b.live_ = true;
  listAdd(b);
  // Switching a behaviour off and on before its start must not queue it twice.
  if (!b.started_ && !b.startQueued_) {
    b.startQueued_ = true;
    startQueue_.push_back(Ref<Behaviour>(&b));
  }
  b.onEnable();
}

void Runtime::disableBehaviour(Behaviour& b) {
  b.live_ = false;
  listRemove(b);
  b.onDisable();
}

// ---- hook lists ----------------------------------------------------------

void Runtime::listAdd(Behaviour& b) {
  static constexpr std::uint32_t kBits[4] = {kHookFrame, kHookLateFrame, kHookPhysicsStep, kHookGui};
  for (int l = 0; l < 4; ++l) {
    if (!(b.hooks_ & kBits[l]) || b.slots_[l] >= 0) continue;
    b.slots_[l] = static_cast<int>(lists_[l].items.size());
    lists_[l].items.push_back(&b);
  }
}

void Runtime::listRemove(Behaviour& b) {
  for (int l = 0; l < 4; ++l) {
    if (b.slots_[l] < 0) continue;
    // Erasing here would shift the items under a running walk and make the other behaviours' slots
    // wrong.
    lists_[l].items[b.slots_[l]] = nullptr;
    lists_[l].dirty = true;
    b.slots_[l] = -1;
  }
}

void Runtime::compactLists() {
  for (int l = 0; l < 4; ++l) {
    HookList& list = lists_[l];
    if (!list.dirty) continue;
    std::erase(list.items, nullptr);
    // Slots must match the new positions: [A, null, C] becomes [A, C], and C's slot goes from 2 to
    // 1. This must not run during a walk of the list.
    for (std::size_t i = 0; i < list.items.size(); ++i) list.items[i]->slots_[l] = static_cast<int>(i);
    list.dirty = false;
  }
}

void Runtime::runHook(List list, void (Behaviour::*hook)()) {
  // Behaviours enabled during the walk join from the next frame; removed ones leave a null slot.
  std::vector<Behaviour*>& items = lists_[list].items;
  const std::size_t n = items.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = items[i];
    // An enabled behaviour still waiting for onStart gets no hook calls.
    if (b && b->started_) (b->*hook)();
  }
}

void Runtime::callGui() { runHook(kGui, &Behaviour::onGui); }

void Runtime::runStarts() {
  // Starts may enable further behaviours: keep going until none is queued.
  while (!startQueue_.empty()) {
    std::vector<Ref<Behaviour>> queue;
    // Swapped out because onStart may enable behaviours, which pushes to startQueue_ during the
    // walk.
    queue.swap(startQueue_);
    for (const Ref<Behaviour>& ref : queue) {
      Behaviour* b = ref.get();
      if (!b) continue;
      // Cleared even when the start is skipped, so a behaviour disabled before its start is queued
      // again at its next enabling.
      b->startQueued_ = false;
      if (b->started_ || !b->live_) continue;
      b->started_ = true;
      b->onStart();
    }
  }
}

std::uint64_t Runtime::startRoutine(Behaviour& owner, Routine routine) {
  if (!owner.object_ || !owner.object_->activeInHierarchy()) {
    Log::warning("core: routine: " + (owner.object_ ? owner.object_->path() : std::string("?")) +
                 " is inactive; the routine does not start");
    return 0;
  }
  // A routine ends with its object's deactivation and with its own behaviour's destruction.
  return routines_.start(owner.object_->id(), std::move(routine), clock_.gameTime(), clock_.realTime(),
                         clock_.frameCount(), owner.id_);
}

// ---- destruction ---------------------------------------------------------

void Runtime::destroyNow(Behaviour& b) {
  if (b.destroyed_) return;
  if (b.live_) disableBehaviour(b);
  if (b.created_) b.onDestroy();
  // Marked after the hooks, so references to the behaviour still resolve inside onDestroy. Timed
  // calls are cancelled afterwards to catch those the hooks added.
  b.destroyed_ = true;
  timedCalls_.cancelAll(b.id_);
  routines_.stopAll(b.id_);
  SceneObject* o = b.object_;
  // The component list may hold the last owning pointer; this one keeps `b` alive through the
  // erase.
  std::shared_ptr<Behaviour> keep = b.shared_from_this();
  std::erase_if(o->components_, [&](auto& p) { return p.get() == &b; });
}

void Runtime::destroyNow(SceneObject& object) {
  if (object.destroyed_) return;
  std::shared_ptr<SceneObject> keep = object.shared_from_this();
  std::vector<SceneObject*> subtree;
  collect(object, subtree);
  std::vector<SceneObject*> active;
  for (SceneObject* o : subtree)
    if (o->activeInHierarchy()) active.push_back(o);
  // The whole subtree is disabled before the first onDestroy, which then runs parents first.
  deactivate(active);
  for (SceneObject* o : subtree) {
    routines_.stopAll(o->id());
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Behaviour& b = *o->components_[i];
      if (b.destroyed_) continue;
      if (b.created_) b.onDestroy();
      b.destroyed_ = true;
      timedCalls_.cancelAll(b.id_);
    }
    o->destroyed_ = true;
    o->activeInHierarchy_ = false;
  }
  // Only the top object is unlinked; its descendants stay in their parents' lists and go with it.
  removeFromParent(object);
}

void Runtime::processDestroys() {
  // onDestroy may ask for more destruction: loop until the queues are empty.
  while (!destroyObjects_.empty() || !destroyBehaviours_.empty()) {
    std::vector<Ref<Behaviour>> behaviours;
    behaviours.swap(destroyBehaviours_);
    // References already destroyed read as null. With a parent and its child both queued, the
    // child goes with the parent and its own entry is skipped.
    for (auto& ref : behaviours)
      if (Behaviour* b = ref.get()) destroyNow(*b);
    std::vector<Ref<SceneObject>> objects;
    objects.swap(destroyObjects_);
    for (auto& ref : objects)
      if (SceneObject* o = ref.get()) destroyNow(*o);
  }
  // A hold ends with its owner: a dialog closed, a screen whose scene is gone.
  holds_.dropOrphans();
}

// ---- scenes --------------------------------------------------------------

void Runtime::loadScene(std::string name) { pendingScene_ = std::move(name); }

void Runtime::unloadActiveScene() {
  // Systems hear of the unloading while the scene's objects still exist. Kept roots are in the
  // other list and survive.
  for (System* s : systems_) s->sceneUnloading(*this);
  std::vector<std::shared_ptr<SceneObject>> roots = sceneRoots_;
  for (auto& root : roots) destroyNow(*root);
  sceneRoots_.clear();
  processDestroys();
  compactLists();
}

bool Runtime::loadSceneNow(std::string_view name, std::string* error) {
  std::string err;
  std::vector<std::shared_ptr<SceneObject>> roots;
  if (!content_)
    err = "scene '" + std::string(name) + "': no content is loaded";
  else if (content_->buildScene(*this, name, roots, err))
    err.clear();
  else if (err.empty())
    err = "scene '" + std::string(name) + "' could not be loaded";
  // The new scene is built before the old one is touched, so a failed load leaves the current
  // scene running.
  if (!err.empty()) {
    lastSceneError_ = err;
    if (error) *error = err;
    return false;
  }
  unloadActiveScene();
  sceneName_ = std::string(name);
  adopt(roots, nullptr);
  return true;
}

// ---- lookups -------------------------------------------------------------

std::vector<SceneObject*> Runtime::roots() const {
  std::vector<SceneObject*> out;
  out.reserve(sceneRoots_.size() + keptRoots_.size());
  // Scene roots come before kept ones, so the lookups below prefer an object of the scene to a
  // kept one with the same tag.
  for (auto& r : sceneRoots_)
    if (!r->destroyed()) out.push_back(r.get());
  for (auto& r : keptRoots_)
    if (!r->destroyed()) out.push_back(r.get());
  return out;
}

SceneObject* Runtime::findWithTag(std::string_view tag) const {
  for (SceneObject* root : roots()) {
    SceneObject* found = nullptr;
    root->visit(
        [&](SceneObject& o) {
          // The walk goes on after a match, so the test on `found` keeps the first one.
          if (!found && o.compareTag(tag)) found = &o;
        },
        false);
    if (found) return found;
  }
  return nullptr;
}

std::vector<SceneObject*> Runtime::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (SceneObject* root : roots())
    root->visit(
        [&](SceneObject& o) {
          if (o.compareTag(tag)) out.push_back(&o);
        },
        false);
  return out;
}

SceneObject* Runtime::findByPath(std::string_view path) const {
  std::size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (SceneObject* root : roots()) {
    if (root->name() != first) continue;
    if (slash == std::string_view::npos) return root;
    // For "A/B/C" each root named A is asked for "B/C" until one has it.
    if (SceneObject* o = root->find(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

// ---- the frame -----------------------------------------------------------

void Runtime::tick(float realDt) {
  clock_.advance(realDt);
  for (System* s : systems_) s->beginFrame(*this);
  // Starts run before the physics steps and onFrame, so behaviours enabled since the last frame
  // take part in this one.
  runStarts();
  while (clock_.takePhysicsStep()) {
    runHook(kPhysics, &Behaviour::onPhysicsStep);
    for (System* s : systems_) s->physicsStep(*this, Clock::kFixedStep);
    // Behaviours enabled during a step are started before the next step or onFrame.
    runStarts();
  }
  clock_.endPhysicsSteps();
  timedCalls_.run(clock_.gameTime());
  runHook(kFrame, &Behaviour::onFrame);
  routines_.resumeDue(clock_.gameTime(), clock_.realTime(), clock_.frameCount());
  runHook(kLate, &Behaviour::onLateFrame);
  for (System* s : systems_) s->lateFrame(*this);
  for (System* s : systems_) s->render(*this);
  // Requests from the phases above are carried out here, after rendering, so their targets stay
  // usable through those phases.
  processDestroys();
  compactLists();
  if (!pendingScene_.empty()) {
    std::string name;
    // Emptied before loading, so a loadScene() call from the new scene's hooks is kept for the
    // next frame.
    name.swap(pendingScene_);
    std::string error;
    if (!loadSceneNow(name, &error)) Log::error(error);
    // Creation hooks of the new scene may ask for destruction (duplicates of kept objects).
    processDestroys();
    compactLists();
  }
  for (System* s : systems_) s->endFrame(*this);
}

}  // namespace engine
