#include "engine/core/context.h"

#include <cstdio>
#include <cstdlib>

#include "engine/log/log.h"

namespace engine {

Context::~Context() {
  // Handlers may register further handlers; run until none are left.
  while (!closeHandlers_.empty()) {
    std::function<void()> handler = std::move(closeHandlers_.back());
    closeHandlers_.pop_back();
    if (handler) handler();
  }
}

namespace detail {
void assertFailed(const char* condition, const char* sentence, const char* file, int line) {
  Log::write(LogType::Assert, std::string("engine: ") + sentence + " (" + condition + " is false at " + file +
                                  ":" + std::to_string(line) + ")");
  std::fflush(stderr);
  std::abort();
}
}  // namespace detail

}  // namespace engine
