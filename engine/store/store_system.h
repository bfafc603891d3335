#pragma once
// Keeps trying to write what the store holds in memory while its file will not
// take writes: every kRetrySeconds of real time, as a runtime system.
//
//   StoreSystem storeSystem;         // the store comes from the runtime's context
//   runtime.addSystem(&storeSystem);

#include "engine/core/runtime.h"

namespace engine {

class StoreSystem : public System {
 public:
  /// How often held values are tried again, in seconds of real time (default 2).
  static constexpr double kRetrySeconds = 2.0;

  void endFrame(Runtime& rt) override;

 private:
  double nextTry_ = 0.0;  // real time of the next try, in s
};

}  // namespace engine
