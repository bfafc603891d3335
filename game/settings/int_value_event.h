#pragma once
// A bound event whose calls all receive one int when it is raised: the scene
// lists the calls (target, component, operation) and the code that raises it
// supplies the value. Each listed operation must take an int.

#include <string>
#include <vector>

#include "engine/content/registry.h"

namespace Vantrel {

class IntValueEvent {
 public:
  struct Call {
    engine::Ref<engine::SceneObject> target;
    std::string targetPath;
    std::string component;
    std::string op;
  };

  /// Calls every listed operation with `value`, in order; targets destroyed meanwhile are skipped.
  void Invoke(int value) const;
  void addCall(Call call) { calls_.push_back(std::move(call)); }
  void clear() { calls_.clear(); }
  const std::vector<Call>& calls() const { return calls_; }

 private:
  std::vector<Call> calls_;
};

}  // namespace Vantrel

template <>
struct engine::Codec<Vantrel::IntValueEvent> {
  static const char* kind() { return "a list of calls that take an int"; }
  static bool read(const Json& j, Vantrel::IntValueEvent& v, LoadContext& ctx);
};
