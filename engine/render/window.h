#pragma once
// The game's window: an SDL2 window with an OpenGL ES 3.0 context. It also
// owns the event pump, so input and the developer tools receive every event
// through hooks while the main loop only asks whether to keep running.

#include <chrono>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace engine {

/// How the window is opened.
struct WindowOptions {
  /// Caption in the title bar.
  std::string title = "Tractor";
  /// Client size in screen points (default 1280 x 720).
  int width = 1280;
  int height = 720;
  /// Renders into an invisible surface through SDL's "offscreen" driver (tests, benchmarks, CI).
  bool headless = false;
  /// Lets the player drag the window edges.
  bool resizable = true;
  /// Asks for a full-resolution drawable on high-DPI screens.
  bool highDpi = true;
  /// Opens in desktop fullscreen (F11 switches back and forth while playing).
  bool fullscreen = false;
  /// Waits for the display refresh on swap. Where the driver refuses (software drivers do), a frame
  /// limiter holds the display's rate instead; headless windows are never held back.
  bool vsync = true;
  /// Multisample anti-aliasing samples per pixel of the 3D view (default 4; 0 = off), drawn offscreen by
  /// the renderer. Capped by the driver, and 0 on drivers that draw in software, where it would nearly
  /// halve the frame rate.
  int msaaSamples = 4;
};

/// Holds a loop to a steady rate by sleeping until each frame's deadline. A frame that ran late moves the
/// deadlines on rather than being caught up with a burst of unpaced frames.
class FrameLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  /// Frames per second to hold (at or below 0: no limit).
  explicit FrameLimiter(double rate = 60.0) { setRate(rate); }
  void setRate(double rate);
  /// The time between frames; zero when there is no limit.
  Clock::duration period() const { return period_; }
  /// The deadline after a frame that ended at `now`, and moves on to it: where the caller should sleep until.
  Clock::time_point next(Clock::time_point now);
  /// Sleeps until the next deadline.
  void wait();

 private:
  Clock::duration period_{};
  Clock::time_point deadline_{};
  bool started_ = false;
};

/// What decides how swap() paces frames.
struct FramePacing {
  /// Headless windows are never held back: tests and screenshots wait for nothing.
  bool headless = false;
  /// The program asked for vsync.
  bool vsyncAsked = true;
  /// The driver waits for the display on swap (asked for, accepted, and not a software driver).
  bool vsyncGiven = false;
  /// The display's refresh rate, in frames per second.
  double displayRate = 60.0;
  /// The player's cap in frames per second (0: none).
  double cap = 0.0;
};

/// Frames per second the frame limiter holds for these conditions, or 0 where swap() needs no pacing:
/// headless; vsync given and no cap below the display's rate; vsync off and no cap. Vsync asked for but
/// not given holds the display's rate, or the cap where it is lower.
double pacedRate(const FramePacing& pacing);

/// An SDL2 window with a current OpenGL ES 3.0 context. One per program.
class Window {
 public:
  /// Receives one polled SDL event.
  using EventCallback = std::function<void(const SDL_Event&)>;

  /// Opens the window; on failure returns null and writes one line to *error (or logs it when error is null).
  static std::unique_ptr<Window> create(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Size of the rendering surface in pixels (larger than size() on high-DPI screens). Read once per
  /// pollEvents() and after a switch of fullscreen, so the renderer, the UI layout and the input share one
  /// size for the whole frame.
  glm::ivec2 drawableSize() const { return drawable_; }
  /// Size of the window in screen points, read with drawableSize().
  glm::ivec2 size() const { return points_; }
  /// Reads the drawable and window sizes from SDL again (pollEvents() does this itself).
  void refreshSize();
  /// Presents the back buffer, then holds the frame rate when the driver does not wait for the display.
  /// Headless, it starts the frame's drawing and waits for the one before, so frame times mean what a
  /// window's do.
  void swap();
  /// In place of swap() when nothing new was drawn: the picture on screen stays, and the loop is held to
  /// the display's rate (or the cap) as swap() would hold it, except that the wait ends as soon as an
  /// event arrives, so input is answered at once. The event stays queued for pollEvents(). Headless
  /// windows do not wait. True if an event ended the wait (or one was already queued).
  bool skipPresent();
  /// True once since the system last asked for the window's picture to be drawn again (shown, exposed,
  /// restored, resized), and at the first call: a frame that skips drawing must not skip that one.
  bool takeRedrawRequest();
  /// True when swap() paces frames itself: no vsync from the driver, or a frame cap below what vsync gives,
  /// and not headless (see pacedRate()).
  bool frameLimited() const { return frameLimited_; }
  /// The rate the frame limiter holds while frameLimited(), in frames per second (see pacedRate()).
  double frameLimitRate() const { return limitRate_; }
  /// Switches between windowed and desktop fullscreen.
  void toggleFullscreen();
  /// Desktop fullscreen on or off; drawableSize() follows at once. Leaving it restores the windowed size
  /// (the one setWindowedSize() last gave, if any). A refusal by the system logs one warning.
  void setFullscreen(bool on);
  /// True while in fullscreen.
  bool isFullscreen() const;
  /// The window's size in points when windowed: applied now (and drawableSize() follows at once) when
  /// windowed, kept for leaving fullscreen when not. A size that is not positive logs one warning.
  void setWindowedSize(int width, int height);
  /// Turns waiting for the display refresh on or off, at any time.
  void setVsync(bool on);
  /// Frames per second to hold at most (0: no cap; negative or not a number reads as 0). Applies with or
  /// without vsync: with vsync the cap only matters below the display's rate. Headless windows ignore it.
  void setFrameCap(double fps);
  /// The cap setFrameCap() gave (0: none).
  double frameCap() const { return cap_; }
  /// Changes the caption.
  void setTitle(const std::string& title);
  /// Sets the icon window managers show, from size x size pixels of 8-bit RGBA (rows top first).
  /// Logs one warning and keeps the old icon if the pixels do not fill the size.
  void setIcon(const std::vector<std::uint8_t>& rgba, int size);
  /// True once setIcon() has given the window an icon.
  bool hasIcon() const { return hasIcon_; }
  /// True if the window was opened with the offscreen driver.
  bool headless() const { return headless_; }
  /// Multisample anti-aliasing samples per pixel the 3D view draws with (0 = none); the window's own
  /// surface never multisamples.
  int msaaSamples() const { return samples_; }
  /// At exit: the destructor leaves the context, surface and window to the process's end. For the program's
  /// last window, never for one a program goes on without.
  void leaveToExit() { leaveToExit_ = true; }
  /// True if the OpenGL driver draws on the processor rather than a graphics card.
  bool softwareRenderer() const { return software_; }
  /// The name the GL driver gives its renderer ("llvmpipe (LLVM 15.0.6, 256 bits)", "AMD Radeon ...").
  const std::string& rendererName() const { return rendererName_; }

  /// Registers a hook that sees every polled event; returns an id for removeEventHook().
  int addEventHook(EventCallback hook);
  /// Unregisters a hook (safe to call from inside a hook).
  void removeEventHook(int id);
  /// Drains SDL's queue, handing each event to the hooks and then to callback; false once quit was asked for.
  bool pollEvents(const EventCallback& callback = {});
  /// True once the player closed the window or the program was told to quit.
  bool quitRequested() const { return quitRequested_; }

  /// The SDL window, for libraries that need it (the developer overlay).
  SDL_Window* sdlWindow() const { return window_; }
  /// The SDL_GLContext, for libraries that need it.
  void* glContext() const { return context_; }

 private:
  Window() = default;
  struct Hook {
    int id = 0;
    EventCallback callback;
    bool removed = false;
  };
  void dispatch(const SDL_Event& event, const EventCallback& callback);
  void dropRemovedHooks();

  void updateFrameLimit();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  glm::ivec2 drawable_{0};
  glm::ivec2 points_{0};
  FrameLimiter limiter_;
  /// Paces skipPresent() where the driver's vsync would pace swap().
  FrameLimiter idleLimiter_;
  bool redrawRequested_ = true;
  double limitRate_ = 60.0;
  bool frameLimited_ = false;
  bool vsyncAsked_ = true;
  bool vsyncGiven_ = false;
  double cap_ = 0.0;
  /// The size setWindowedSize() asked for while in fullscreen, applied on leaving it; 0 x 0 if none.
  glm::ivec2 pendingWindowedSize_{0};
  bool hasIcon_ = false;
  bool headless_ = false;
  int samples_ = 0;
  bool software_ = false;
  /// The system wakes SDL's wait for events (see skipPresent()).
  bool eventsWake_ = false;
  std::string rendererName_;
  bool quitRequested_ = false;
  bool leaveToExit_ = false;
  /// Headless: the fence after the last frame queued (a GLsync), waited on after the next one.
  void* frameFence_ = nullptr;
  bool dispatching_ = false;
  int nextHookId_ = 1;
  std::vector<Hook> hooks_;
  std::vector<Hook> addedHooks_;
};

}  // namespace engine
