#pragma once
// ENGINE_ASSERT stops a programmer error: the engine's API used against its
// rules (an empty reference dereferenced, an object used before it is attached,
// a service asked of a context that has none). It logs one line naming the
// place and aborts, in debug and sanitizer builds; release builds skip the
// check. Content, stored data and player input are never asserted on: they get
// a log line and the game goes on.

namespace engine::detail {
[[noreturn]] void assertFailed(const char* condition, const char* sentence, const char* file, int line);
}  // namespace engine::detail

#if !defined(NDEBUG) || defined(TRACTOR_ASSERTS)
#define ENGINE_ASSERT(condition, sentence)                                                      \
  do {                                                                                          \
    if (!(condition)) ::engine::detail::assertFailed(#condition, sentence, __FILE__, __LINE__); \
  } while (false)
#else
#define ENGINE_ASSERT(condition, sentence) \
  do {                                     \
    (void)sizeof(!(condition));            \
  } while (false)
#endif
