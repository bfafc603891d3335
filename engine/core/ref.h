#pragma once
// Ref<T>: a reference to a scene object or a component that never dangles.
// It reads as empty once its target is destroyed (at the end of the frame in
// which destruction was asked), and never keeps the target alive by itself.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/assert.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const std::shared_ptr<T>& p) : p_(p) {}
  /// From a raw pointer to a live engine-owned object (or null).
  Ref(T* raw) {
    if (raw) p_ = std::static_pointer_cast<T>(raw->sharedFromThis());
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : p_(other.weak()) {}

  /// The target, or null once it is destroyed or was never set.
  T* get() const {
    std::shared_ptr<T> s = p_.lock();
    return (s && !s->destroyed()) ? s.get() : nullptr;
  }
  T* operator->() const {
    T* t = get();
    ENGINE_ASSERT(t != nullptr, "an empty or destroyed reference was dereferenced; test it first");
    return t;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  /// True if the reference was set to something that is gone now.
  bool destroyed() const { return get() == nullptr; }
  void reset() { p_.reset(); }

  const std::weak_ptr<T>& weak() const { return p_; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  std::weak_ptr<T> p_;
};

}  // namespace engine
