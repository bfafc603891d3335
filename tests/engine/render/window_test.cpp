// The window: opens headless, refuses nonsense, and hands every event to its
// hooks, with hooks free to come and go while events are handed out.

#include "engine/render/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "engine/render/renderer.h"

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

// Width and height from a PNG file's header.
glm::ivec2 pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  auto big = [&](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  return {big(16), big(20)};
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
    EXPECT_NE(error.find("render: window:"), std::string::npos) << error;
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

// ---- frame pacing ----

using Ms = std::chrono::milliseconds;

struct PaceCase {
  const char* name;
  double rate;                   // frames per second
  std::vector<int> frameEnds;    // ms: when each frame ended (the caller slept until the deadline before)
  std::vector<int> sleepsUntil;  // ms: the deadline the limiter gives for each
};

class Pacing : public testing::TestWithParam<PaceCase> {};

TEST_P(Pacing, SleepsToEachDeadlineAndNeverCatchesUp) {
  const PaceCase& c = GetParam();
  FrameLimiter limiter(c.rate);
  const FrameLimiter::Clock::time_point start{};
  ASSERT_EQ(c.frameEnds.size(), c.sleepsUntil.size());
  for (std::size_t i = 0; i < c.frameEnds.size(); ++i) {
    const auto until = limiter.next(start + Ms(c.frameEnds[i]));
    EXPECT_EQ(std::chrono::duration_cast<Ms>(until - start).count(), c.sleepsUntil[i]) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Pacing,
    testing::Values(
        // Frames that take 3 ms of a 10 ms period wait for the rest of it.
        PaceCase{"QuickFramesWaitTheRestOfThePeriod", 100, {0, 3, 13, 23}, {0, 10, 20, 30}},
        // A 45 ms stall: the next frame starts at once and the pace goes on from there, with no burst.
        PaceCase{"AStallMovesTheScheduleOn", 100, {0, 3, 55, 58, 68}, {0, 10, 55, 65, 75}},
        PaceCase{"SlowFramesNeverWait", 100, {0, 12, 24, 36}, {0, 12, 24, 36}},
        PaceCase{"NoRateNoWaiting", 0, {0, 1, 2}, {0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the player's frame cap ----

struct CapCase {
  const char* name;
  FramePacing pacing;
  double rate;  // frames per second the limiter holds, 0 for none
};

class FrameCap : public testing::TestWithParam<CapCase> {};

TEST_P(FrameCap, DecidesTheLimitersRate) { EXPECT_DOUBLE_EQ(pacedRate(GetParam().pacing), GetParam().rate); }

INSTANTIATE_TEST_SUITE_P(Pacing, FrameCap,
                         testing::Values(
                             // headless, vsync asked, vsync given, display rate, cap
                             CapCase{"VsyncOffNoCapRunsUnpaced", {false, false, false, 60, 0}, 0},
                             CapCase{"VsyncOffCap60", {false, false, false, 144, 60}, 60},
                             CapCase{"VsyncOffCapAboveTheDisplay", {false, false, false, 60, 240}, 240},
                             CapCase{"VsyncGivenNoCap", {false, true, true, 60, 0}, 0},
                             CapCase{"VsyncGivenCapBelowTheDisplay", {false, true, true, 144, 30}, 30},
                             CapCase{"VsyncGivenCapAtOrAboveTheDisplay", {false, true, true, 60, 60}, 0},
                             CapCase{"VsyncRefusedHoldsTheDisplay", {false, true, false, 75, 0}, 75},
                             CapCase{"VsyncRefusedCapBelow", {false, true, false, 75, 50}, 50},
                             CapCase{"VsyncRefusedCapAbove", {false, true, false, 75, 300}, 75},
                             CapCase{"NegativeCapIsNone", {false, false, false, 60, -5}, 0},
                             CapCase{"HeadlessIgnoresTheCap", {true, false, false, 60, 30}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The deadlines a capped loop sleeps to: vsync off and a cap of 60 paces every 1/60 s.
TEST(FrameCap, SixtyWithoutVsyncSleepsToSixtiethsOfASecond) {
  FrameLimiter limiter(pacedRate({false, false, false, 144, 60}));
  const FrameLimiter::Clock::time_point start{};
  using Us = std::chrono::microseconds;
  std::vector<long> deadlines;
  for (int ended : {0, 2000, 18000, 20000}) {
    deadlines.push_back(std::chrono::duration_cast<Us>(limiter.next(start + Us(ended)) - start).count());
  }
  EXPECT_EQ(deadlines, (std::vector<long>{0, 16666, 33333, 49999}));
}

// A window opened as the game opens one, on the offscreen driver, which has no vsync to give.
TEST(WindowTest, TheCapAndVsyncChangeThePacingWhileRunning) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  WindowOptions options = headless();
  options.headless = false;
  std::string error;
  auto window = Window::create(options, &error);
  ASSERT_NE(window, nullptr) << error;
  const double display = window->frameLimitRate();
  window->setVsync(false);
  EXPECT_FALSE(window->frameLimited()) << "no vsync and no cap runs unpaced";
  window->setFrameCap(30);
  EXPECT_DOUBLE_EQ(window->frameCap(), 30);
  EXPECT_TRUE(window->frameLimited());
  EXPECT_DOUBLE_EQ(window->frameLimitRate(), 30);
  window->setVsync(true);
  EXPECT_DOUBLE_EQ(window->frameLimitRate(), std::min(30.0, display)) << "the lower of cap and display";
  window->setFrameCap(0);
  EXPECT_DOUBLE_EQ(window->frameLimitRate(), display);
  window->setVsync(false);
  EXPECT_FALSE(window->frameLimited());
  window->setFrameCap(std::nan(""));
  EXPECT_DOUBLE_EQ(window->frameCap(), 0);
  EXPECT_FALSE(window->frameLimited());
}

TEST(WindowTest, AHeadlessWindowKeepsTheCapButRunsUnpaced) {
  std::string error;
  auto window = Window::create(headless(), &error);
  ASSERT_NE(window, nullptr) << error;
  window->setVsync(false);
  window->setFrameCap(60);
  EXPECT_DOUBLE_EQ(window->frameCap(), 60);
  EXPECT_FALSE(window->frameLimited());
}

TEST(FrameLimiter, WaitingHoldsTheRate) {
  constexpr double kRate = 200;  // frames per second
  constexpr int kFrames = 20;
  FrameLimiter limiter(kRate);
  const auto start = FrameLimiter::Clock::now();
  limiter.wait();
  for (int i = 0; i < kFrames; ++i) limiter.wait();
  const auto elapsed = FrameLimiter::Clock::now() - start;
  // A lower bound only: sleeping never ends early, however busy the machine.
  EXPECT_GE(elapsed, std::chrono::duration<double>(kFrames / kRate));
}

// A still frame is not presented, yet the loop is held to the frame rate as a swap would hold it; the
// wait ends as soon as the player does something, and the event is still there for the next poll.
TEST(WindowTest, SkippingAPresentWaitsForTheNextFrameOrTheFirstEvent) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  WindowOptions options = headless();
  options.headless = false;
  std::string error;
  auto window = Window::create(options, &error);
  ASSERT_NE(window, nullptr) << error;
  window->pollEvents();
  Input input;
  window->addEventHook([&](const SDL_Event& e) { input.handleEvent(e); });

  // A frame every 200 ms: the first skip starts the pace, the second waits out its frame.
  window->setFrameCap(5);
  window->skipPresent();
  const auto before = FrameLimiter::Clock::now();
  EXPECT_FALSE(window->skipPresent()) << "no event came";
  EXPECT_GE(FrameLimiter::Clock::now() - before, std::chrono::milliseconds(150));

  // A frame every 60 s: only the key ends the wait, long before the frame is due.
  window->setFrameCap(1.0 / 60.0);
  window->skipPresent();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(window->sdlWindow());
  key.key.keysym.sym = SDLK_RETURN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  SDL_PushEvent(&key);
  const auto woken = FrameLimiter::Clock::now();
  EXPECT_TRUE(window->skipPresent());
  EXPECT_LT(FrameLimiter::Clock::now() - woken, std::chrono::seconds(30));
  input.beginFrame();
  window->pollEvents();
  EXPECT_TRUE(input.keyDown(SDLK_RETURN)) << "the key that woke the loop reaches the input";
}

// The first frame, and the frame after the system shows the window again, is always drawn.
TEST(WindowTest, AsksForARedrawWhenShownOrExposed) {
  std::string error;
  auto window = Window::create(headless(), &error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_TRUE(window->takeRedrawRequest());
  window->pollEvents();
  window->takeRedrawRequest();
  EXPECT_FALSE(window->takeRedrawRequest());
  for (Uint8 kind : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED}) {
    SDL_Event shown{};
    shown.type = SDL_WINDOWEVENT;
    shown.window.event = kind;
    shown.window.windowID = SDL_GetWindowID(window->sdlWindow());
    SDL_PushEvent(&shown);
    window->pollEvents();
    EXPECT_TRUE(window->takeRedrawRequest()) << int(kind);
    EXPECT_FALSE(window->takeRedrawRequest()) << int(kind);
  }
}

TEST(WindowTest, HeadlessWindowsAreNeverHeldBack) {
  std::string error;
  auto window = Window::create(headless(), &error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_FALSE(window->frameLimited());
}

// A window opened as the game opens one (not headless), on a driver that refuses vsync.
TEST(WindowTest, WithoutVsyncFromTheDriverSwapsArePaced) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  WindowOptions options = headless();
  options.headless = false;
  std::string error;
  auto window = Window::create(options, &error);
  ASSERT_NE(window, nullptr) << error;
  ASSERT_TRUE(window->frameLimited()) << "the offscreen driver has no vsync to give";
  ASSERT_GT(window->frameLimitRate(), 0.0);
  constexpr int kSwaps = 6;
  const auto start = FrameLimiter::Clock::now();
  for (int i = 0; i <= kSwaps; ++i) window->swap();
  const auto elapsed = FrameLimiter::Clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::duration<double>(kSwaps / window->frameLimitRate()));
  window->setVsync(false);
  EXPECT_FALSE(window->frameLimited()) << "vsync turned off on purpose runs unpaced";
}

// ---- size and icon ----

TEST(WindowTest, AResizeReachesTheDrawableSizeWithTheEventThatAnnouncesIt) {
  std::string error;
  auto window = Window::create(headless(200, 100), &error);
  ASSERT_NE(window, nullptr) << error;
  window->pollEvents();
  glm::ivec2 seenByHook{0};
  window->addEventHook([&](const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      seenByHook = window->drawableSize();
  });
  SDL_SetWindowSize(window->sdlWindow(), 320, 240);
  EXPECT_EQ(window->drawableSize(), glm::ivec2(200, 100)) << "the frame under way keeps its size";
  window->pollEvents();
  EXPECT_EQ(window->drawableSize(), glm::ivec2(320, 240));
  EXPECT_EQ(window->size(), glm::ivec2(320, 240));
  EXPECT_EQ(seenByHook, glm::ivec2(320, 240)) << "hooks lay out by the new size";
}

// The frame drawn after a resize fills the new size: the renderer's viewport follows the drawable.
TEST(WindowTest, TheFrameAfterAResizeIsDrawnAtTheNewSize) {
  std::string error;
  auto window = Window::create(headless(200, 100), &error);
  ASSERT_NE(window, nullptr) << error;
  auto renderer = Renderer::create(*window, &error);
  ASSERT_NE(renderer, nullptr) << error;
  const FrameSettings settings;
  renderer->beginFrame(settings);
  renderer->endFrame();
  ASSERT_EQ(renderer->frameSize(), glm::ivec2(200, 100));
  SDL_SetWindowSize(window->sdlWindow(), 320, 240);
  window->pollEvents();
  renderer->beginFrame(settings);
  renderer->endFrame();
  EXPECT_EQ(renderer->frameSize(), glm::ivec2(320, 240));
  EXPECT_EQ(renderer->frameSize(), window->drawableSize());
}

// The options screen's size: the drawable, the renderer's frame and a screenshot follow in the same frame.
// (SDL's offscreen driver keeps the window's own surface at its first size, so readPixels() past it reads
// nothing there; screenshots draw into a target of their own and are whole.)
TEST(WindowTest, AWindowedSizeAppliesAtOnceUpToTheScreenshot) {
  std::string error;
  auto window = Window::create(headless(200, 100), &error);
  ASSERT_NE(window, nullptr) << error;
  auto renderer = Renderer::create(*window, &error);
  ASSERT_NE(renderer, nullptr) << error;
  window->setWindowedSize(320, 240);
  EXPECT_EQ(window->drawableSize(), glm::ivec2(320, 240)) << "no poll needed";
  EXPECT_EQ(window->size(), glm::ivec2(320, 240));
  renderer->beginFrame(FrameSettings{});
  renderer->endFrame();
  EXPECT_EQ(renderer->frameSize(), glm::ivec2(320, 240));
  const std::string png = testing::TempDir() + "windowed_size.png";
  ASSERT_TRUE(renderer->saveScreenshot(png));
  EXPECT_EQ(pngSize(png), glm::ivec2(320, 240));
  window->pollEvents();
  EXPECT_EQ(window->drawableSize(), glm::ivec2(320, 240)) << "the next poll agrees";

  LogCapture log;
  window->setWindowedSize(0, 240);
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(window->drawableSize(), glm::ivec2(320, 240));
}

// SDL's offscreen driver takes desktop fullscreen as a flag only: it has no screen to fill, so the
// window keeps its size (and says so with a size event). A size chosen in fullscreen waits for the
// window to leave it.
TEST(WindowTest, FullscreenTurnsOnAndOffAndLeavesAtTheWindowedSizeChosenMeanwhile) {
  std::string error;
  auto window = Window::create(headless(200, 100), &error);
  ASSERT_NE(window, nullptr) << error;
  window->setFullscreen(true);
  EXPECT_TRUE(window->isFullscreen());
  EXPECT_EQ(window->drawableSize(), glm::ivec2(200, 100)) << "the offscreen driver keeps the size";
  window->setFullscreen(true);
  EXPECT_TRUE(window->isFullscreen()) << "asking again changes nothing";
  window->setWindowedSize(300, 150);
  EXPECT_EQ(window->drawableSize(), glm::ivec2(200, 100)) << "not while fullscreen";
  window->pollEvents();
  EXPECT_EQ(window->drawableSize(), glm::ivec2(200, 100));
  window->setFullscreen(false);
  EXPECT_FALSE(window->isFullscreen());
  EXPECT_EQ(window->drawableSize(), glm::ivec2(300, 150));
  EXPECT_EQ(window->size(), glm::ivec2(300, 150));
  // F11's toggle goes the same way.
  window->toggleFullscreen();
  EXPECT_TRUE(window->isFullscreen());
  window->toggleFullscreen();
  EXPECT_FALSE(window->isFullscreen());
  EXPECT_EQ(window->drawableSize(), glm::ivec2(300, 150));
}

// The way the game wires them: the window's event pump feeds the input. A French keyboard's Z key sits
// where W does on a US one, and SDL reports it as keycode z at scancode W.
TEST(WindowTest, KeysFromTheEventQueueDriveByPosition) {
  std::string error;
  auto window = Window::create(headless(), &error);
  ASSERT_NE(window, nullptr) << error;
  window->pollEvents();
  Input input;
  window->addEventHook([&](const SDL_Event& e) { input.handleEvent(e); });
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(window->sdlWindow());
  key.key.keysym.sym = SDLK_z;
  key.key.keysym.scancode = SDL_SCANCODE_W;
  SDL_PushEvent(&key);
  input.beginFrame();
  window->pollEvents();
  EXPECT_EQ(input.axisRaw("Vertical"), 1.0f);
  EXPECT_TRUE(input.keyHeld(SDLK_z));
  key.type = SDL_KEYUP;
  SDL_PushEvent(&key);
  input.beginFrame();
  window->pollEvents();
  EXPECT_EQ(input.axisRaw("Vertical"), 0.0f);
}

struct IconCase {
  const char* name;
  int size;
  std::size_t bytes;
  bool accepted;
};

class Icon : public testing::TestWithParam<IconCase> {};

TEST_P(Icon, IsSetFromRgbaPixelsThatFillTheSize) {
  std::string error;
  auto window = Window::create(headless(), &error);
  ASSERT_NE(window, nullptr) << error;
  LogCapture log;
  LogOutput::setEcho(false);
  window->setIcon(std::vector<std::uint8_t>(GetParam().bytes, 200), GetParam().size);
  LogOutput::setEcho(true);
  EXPECT_EQ(window->hasIcon(), GetParam().accepted);
  EXPECT_EQ(log.contains("render: window: an icon of"), !GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Pixels, Icon,
                         testing::Values(IconCase{"Square32", 32, 32 * 32 * 4, true},
                                         IconCase{"TooFewBytes", 32, 32 * 32 * 3, false},
                                         IconCase{"ZeroSize", 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
