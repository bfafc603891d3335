#include "engine/render/window.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>

#include "engine/log/log.h"

namespace engine {
namespace {

// Hands a failure to the caller's string, or to the log when the caller gave none.
void reportFailure(std::string* error, const std::string& line) {
  if (error != nullptr) {
    *error = line;
  } else {
    Log::error(line);
  }
}

void requestContextAttributes(int msaaSamples) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaaSamples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaaSamples > 0 ? msaaSamples : 0);
}

// Windows open hidden and are shown once their context is settled, so a second try never flashes.
Uint32 windowFlags(const WindowOptions& options) {
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  return flags;
}

// Frames per second the limiter holds when the display does not say (default 60).
constexpr double kFallbackRefreshRate = 60.0;

// The refresh rate of the display the window is on, in frames per second.
double displayRate(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
    return kFallbackRefreshRate;
  }
  return static_cast<double>(mode.refresh_rate);
}

// The renderer name the current context's driver gives ("llvmpipe (LLVM 15.0.6, 256 bits)").
std::string driverRendererName() {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

// True if a driver of this name rasterises on the processor (Mesa's llvmpipe and softpipe, and the like).
bool driverIsSoftware(const std::string& renderer) {
  for (const char* word : {"llvmpipe", "softpipe", "SwiftShader", "Software"}) {
    if (renderer.find(word) != std::string::npos) return true;
  }
  return false;
}

// True if SDL's wait for events on this video driver sleeps until the system wakes it; on the others
// (offscreen, dummy, the browser) it looks again every millisecond.
bool systemEventsWake(const char* videoDriver) {
  if (videoDriver == nullptr) return false;
  for (const char* name : {"x11", "wayland", "windows", "cocoa"}) {
    if (std::strcmp(videoDriver, name) == 0) return true;
  }
  return false;
}

// Milliseconds between looks at the event queue while a still frame waits, where no system wakes the
// wait (default 4).
constexpr std::int64_t kIdlePollMs = 4;

// True if the current context speaks OpenGL ES 3.0 or later.
bool contextIsEs3() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version == nullptr) return false;
  const char* prefix = "OpenGL ES ";
  if (std::strncmp(version, prefix, std::strlen(prefix)) != 0) return false;
  return version[std::strlen(prefix)] >= '3';
}

}  // namespace

// ---- frame limiter ----

void FrameLimiter::setRate(double rate) {
  period_ = rate > 0.0
                ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate))
                : Clock::duration::zero();
  started_ = false;
}

FrameLimiter::Clock::time_point FrameLimiter::next(Clock::time_point now) {
  if (period_ == Clock::duration::zero()) return now;
  // The first frame has no deadline to meet; the pace starts from where it ended.
  if (!started_) {
    started_ = true;
    deadline_ = now;
    return now;
  }
  deadline_ += period_;
  // Late: the schedule restarts from now instead of running the missed frames back to back.
  if (deadline_ < now) deadline_ = now;
  return deadline_;
}

void FrameLimiter::wait() {
  const Clock::time_point until = next(Clock::now());
  if (until > Clock::now()) std::this_thread::sleep_until(until);
}

// ---- window ----

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string* error) {
  if (options.width <= 0 || options.height <= 0) {
    reportFailure(error, "render: window: size " + std::to_string(options.width) + "x" +
                             std::to_string(options.height) + " is not positive");
    return nullptr;
  }
  // The hint must be in place before SDL starts its video driver; override beats a stray environment value.
  if (options.headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    reportFailure(error, std::string("render: window: could not start SDL video: ") + SDL_GetError());
    return nullptr;
  }

  std::unique_ptr<Window> window(new Window());
  window->headless_ = options.headless;
  // The surface itself never multisamples: the renderer multisamples the 3D view offscreen when the
  // driver can afford it. Whether it can is known only once a context exists, so asking the window
  // for samples would mean building the window and its context twice on a software driver.
  requestContextAttributes(0);
  window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, windowFlags(options));
  if (window->window_ != nullptr) window->context_ = SDL_GL_CreateContext(window->window_);
  if (window->window_ == nullptr || window->context_ == nullptr) {
    reportFailure(
        error, std::string("render: window: could not create an OpenGL ES 3.0 context: ") + SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->window_, window->context_);
  window->rendererName_ = driverRendererName();
  window->software_ = driverIsSoftware(window->rendererName_);
  window->eventsWake_ = systemEventsWake(SDL_GetCurrentVideoDriver());
  if (options.msaaSamples > 0 && window->software_) {
    Log::info("render: window: the driver draws in software, so multisampling is off");
  } else if (options.msaaSamples > 0) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    window->samples_ = std::min(options.msaaSamples, static_cast<int>(most));
  }
  SDL_GL_MakeCurrent(window->window_, window->context_);
  if (!contextIsEs3()) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    reportFailure(error, std::string("render: window: the driver offers '") +
                             (version ? version : "nothing") + "' but the game needs OpenGL ES 3.0");
    return nullptr;
  }
  window->setVsync(options.vsync);
  if (!options.headless) SDL_ShowWindow(window->window_);
  window->refreshSize();
  return window;
}

Window::~Window() {
  // The process is ending: the system takes the context, the surface and the window back at once, and
  // tearing them down by hand (or finishing a frame nobody will see) would only make the player wait,
  // tens of milliseconds on a software driver.
  if (leaveToExit_) return;
  if (frameFence_ != nullptr) glDeleteSync(static_cast<GLsync>(frameFence_));
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::refreshSize() {
  SDL_GL_GetDrawableSize(window_, &drawable_.x, &drawable_.y);
  SDL_GetWindowSize(window_, &points_.x, &points_.y);
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
  if (frameLimited_) limiter_.wait();
  if (!headless_) return;
  // An offscreen surface's swap neither starts the driver drawing nor waits for anything, so frames
  // pile up and are drawn in one long stall. Pace it as a double-buffered window paces: the frame
  // just queued starts drawing now, and the program may run at most one frame ahead of the driver.
  GLsync queued = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  if (frameFence_ != nullptr) {
    auto previous = static_cast<GLsync>(frameFence_);
    constexpr GLuint64 kOneSecond = 1'000'000'000;
    glClientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, kOneSecond);
    glDeleteSync(previous);
  }
  frameFence_ = queued;
}
bool Window::skipPresent() {
  if (headless_) return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
  FrameLimiter& limiter = frameLimited_ ? limiter_ : idleLimiter_;
  const FrameLimiter::Clock::time_point deadline = limiter.next(FrameLimiter::Clock::now());
  bool woken = false;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - FrameLimiter::Clock::now());
    if (left.count() <= 0) break;
    if (eventsWake_) {
      // With a null event SDL only waits: the event stays in the queue for the next poll.
      woken = SDL_WaitEventTimeout(nullptr, static_cast<int>(left.count())) != 0;
    } else {
      // SDL would look every millisecond; a few are soon enough for a press and cost far less.
      SDL_Delay(static_cast<Uint32>(std::min<std::int64_t>(left.count(), kIdlePollMs)));
      SDL_PumpEvents();
      woken = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
    }
    if (woken) break;
  }
  // Waiting pumps the system's events and leaves SDL's end-of-poll marker in front of those that came
  // later; the next poll would stop at it and leave the waking key for the frame after.
  SDL_FlushEvent(SDL_POLLSENTINEL);
  return woken || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

bool Window::takeRedrawRequest() { return std::exchange(redrawRequested_, false); }

void Window::toggleFullscreen() { setFullscreen(!isFullscreen()); }

void Window::setFullscreen(bool on) {
  if (on == isFullscreen()) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::warning(std::string("render: window: could not switch fullscreen: ") + SDL_GetError());
  }
  if (!on && pendingWindowedSize_.x > 0) {
    SDL_SetWindowSize(window_, pendingWindowedSize_.x, pendingWindowedSize_.y);
    pendingWindowedSize_ = glm::ivec2(0);
  }
  // The rest of this frame draws at the new size; the display (and its rate) may differ too.
  refreshSize();
  updateFrameLimit();
}

void Window::setWindowedSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    std::string line = "render: window: a windowed size of ";
    line += std::to_string(width);
    line += "x";
    line += std::to_string(height);
    line += " is not positive; the size is unchanged";
    Log::warning(line);
    return;
  }
#if defined(__EMSCRIPTEN__)
  // In a browser the page lays out the canvas and SDL follows it; a size from the options file would
  // draw a desktop window's pixels into whatever the page gives.
  return;
#endif
  if (isFullscreen()) {
    pendingWindowedSize_ = {width, height};
    return;
  }
  SDL_SetWindowSize(window_, width, height);
  refreshSize();
}

double pacedRate(const FramePacing& p) {
  if (p.headless) return 0.0;
  const double cap = p.cap > 0.0 ? p.cap : 0.0;
  if (p.vsyncGiven) return cap > 0.0 && cap < p.displayRate ? cap : 0.0;
  if (p.vsyncAsked) return cap > 0.0 ? std::min(cap, p.displayRate) : p.displayRate;
  return cap;
}

void Window::updateFrameLimit() {
  const double display = displayRate(window_);
  const double rate = pacedRate({headless_, vsyncAsked_, vsyncGiven_, display, cap_});
  frameLimited_ = rate > 0.0;
  limitRate_ = frameLimited_ ? rate : display;
  limiter_.setRate(rate);
  idleLimiter_.setRate(limitRate_);
}

void Window::setFrameCap(double fps) {
  cap_ = fps > 0.0 && std::isfinite(fps) ? fps : 0.0;
  updateFrameLimit();
}

bool Window::isFullscreen() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::setVsync(bool on) {
  const bool refused = SDL_GL_SetSwapInterval(on ? 1 : 0) != 0;
  const bool wasPaced = vsyncAsked_ && frameLimited_;
  const double wasRate = limitRate_;
  // Software drivers accept the swap interval but present at once, which would burn every core.
  vsyncAsked_ = on;
  vsyncGiven_ = on && !refused && SDL_GL_GetSwapInterval() != 0 && !software_;
  // Vsync turned off on purpose (benchmarks) runs unpaced unless capped; asked for but not given, the
  // limiter stands in.
  updateFrameLimit();
  // Said once, not again each time the options put the same choice in force.
  if (on && !vsyncGiven_ && frameLimited_ && !(wasPaced && wasRate == limitRate_)) {
    std::string line = "render: window: the driver does not wait for the display, so frames are paced at ";
    line += std::to_string(static_cast<int>(limitRate_));
    line += " per second";
    Log::info(line);
  }
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::setIcon(const std::vector<std::uint8_t>& rgba, int size) {
  if (size <= 0 || rgba.size() != static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4) {
    Log::warning("render: window: an icon of " + std::to_string(rgba.size()) + " bytes is not " +
                 std::to_string(size) + "x" + std::to_string(size) + " RGBA pixels; the icon is unchanged");
    return;
  }
  // SDL copies the pixels into the window's icon, so the surface only borrows them for the call.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), size,
                                                            size, 32, size * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    Log::warning(std::string("render: window: could not make the icon: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
  hasIcon_ = true;
}

int Window::addEventHook(EventCallback hook) {
  int id = nextHookId_++;
  // A hook added while events are being handed out joins after this poll, so the list never moves under us.
  (dispatching_ ? addedHooks_ : hooks_).push_back({id, std::move(hook), false});
  return id;
}

void Window::removeEventHook(int id) {
  // Only marked here: a hook may remove itself while it runs, so it is destroyed after the poll.
  for (auto* list : {&hooks_, &addedHooks_}) {
    for (Hook& hook : *list) {
      if (hook.id == id) hook.removed = true;
    }
  }
  if (!dispatching_) dropRemovedHooks();
}

bool Window::pollEvents(const EventCallback& callback) {
  SDL_Event event;
  dispatching_ = true;
  while (SDL_PollEvent(&event) != 0) dispatch(event, callback);
  dispatching_ = false;
  refreshSize();
  std::move(addedHooks_.begin(), addedHooks_.end(), std::back_inserter(hooks_));
  addedHooks_.clear();
  dropRemovedHooks();
  return !quitRequested_;
}

void Window::dropRemovedHooks() {
  std::erase_if(hooks_, [](const Hook& hook) { return hook.removed; });
}

void Window::dispatch(const SDL_Event& event, const EventCallback& callback) {
  if (event.type == SDL_QUIT) quitRequested_ = true;
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
      event.window.windowID == SDL_GetWindowID(window_)) {
    quitRequested_ = true;
  }
  // Hooks that lay out by the window's size see the new one with the event that announces it.
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) refreshSize();
  // The system may have lost what the window showed; a still frame is drawn again.
  if (event.type == SDL_WINDOWEVENT &&
      (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
       event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
    redrawRequested_ = true;
  for (const Hook& hook : hooks_) {
    if (!hook.removed) hook.callback(event);
  }
  if (callback) callback(event);
}

}  // namespace engine
