#include "engine/store/store_system.h"

#include "engine/core/context.h"
#include "engine/store/store.h"

namespace engine {

void StoreSystem::endFrame(Runtime& rt) {
  Store* store = rt.context().findStore();
  if (store == nullptr || store->writeProblem().empty()) return;
  const double now = rt.clock().realTime();
  // A full disk or a busy file is not helped by trying every frame; every write tries too.
  if (now < nextTry_) return;
  nextTry_ = now + kRetrySeconds;
  store->flush();
}

}  // namespace engine
