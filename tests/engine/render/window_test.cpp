// The window: opens headless, refuses nonsense, and hands every event to its
// hooks, with hooks free to come and go while events are handed out.

#include "engine/render/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

WindowOptions headless(int width = 200, int height = 100) {
  WindowOptions options;
  options.headless = true;
  options.width = width;
  options.height = height;
  options.msaaSamples = 0;
  return options;
}

void pushUserEvent(int code) {
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  event.user.code = code;
  SDL_PushEvent(&event);
}

TEST(WindowTest, OpensHeadlessAtTheAskedSize) {
  std::string error;
  auto window = Window::create(headless(200, 100), &error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_TRUE(window->headless());
  EXPECT_EQ(window->drawableSize(), glm::ivec2(200, 100));
  EXPECT_NE(window->glContext(), nullptr);
}

TEST(WindowTest, SoftwareDriversGetNoMultisampling) {
  WindowOptions options = headless();
  options.msaaSamples = 4;
  std::string error;
  auto window = Window::create(options, &error);
  ASSERT_NE(window, nullptr) << error;
  if (!window->softwareRenderer()) GTEST_SKIP() << "this machine's driver draws on a graphics card";
  EXPECT_EQ(window->msaaSamples(), 0) << "multisampling would nearly halve a software driver's frame rate";
  EXPECT_NE(window->glContext(), nullptr);
}

TEST(WindowTest, RefusesASizeThatIsNotPositive) {
  for (glm::ivec2 size : {glm::ivec2(0, 100), glm::ivec2(100, -1)}) {
    std::string error;
    EXPECT_EQ(Window::create(headless(size.x, size.y), &error), nullptr);
    EXPECT_NE(error.find("Window:"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "the error must be one line";
  }
}

TEST(WindowTest, HooksAndCallbackSeeEveryEventAndQuitEndsTheLoop) {
  std::string error;
  auto window = Window::create(headless(), &error);
  ASSERT_NE(window, nullptr) << error;
  window->pollEvents();
  std::vector<int> hooked, called;
  window->addEventHook([&](const SDL_Event& e) {
    if (e.type == SDL_USEREVENT) hooked.push_back(e.user.code);
  });
  pushUserEvent(1);
  pushUserEvent(2);
  EXPECT_TRUE(window->pollEvents([&](const SDL_Event& e) {
    if (e.type == SDL_USEREVENT) called.push_back(e.user.code);
  }));
  EXPECT_EQ(hooked, (std::vector<int>{1, 2}));
  EXPECT_EQ(called, (std::vector<int>{1, 2}));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(window->pollEvents());
  EXPECT_TRUE(window->quitRequested());
}

TEST(WindowTest, HooksMayRemoveThemselvesAndAddOthersMidPoll) {
  std::string error;
  auto window = Window::create(headless(), &error);
  ASSERT_NE(window, nullptr) << error;
  window->pollEvents();
  int onceCount = 0, lateCount = 0;
  int onceId = 0;
  onceId = window->addEventHook([&](const SDL_Event& e) {
    if (e.type != SDL_USEREVENT) return;
    ++onceCount;
    window->removeEventHook(onceId);
    window->addEventHook([&](const SDL_Event& late) { lateCount += late.type == SDL_USEREVENT; });
  });
  pushUserEvent(1);
  pushUserEvent(2);
  window->pollEvents();
  EXPECT_EQ(onceCount, 1) << "a removed hook still received events";
  // The hook added during the poll joins from the next poll on.
  EXPECT_EQ(lateCount, 0);
  pushUserEvent(3);
  window->pollEvents();
  EXPECT_EQ(onceCount, 1);
  EXPECT_EQ(lateCount, 1);
}

}  // namespace
}  // namespace engine
