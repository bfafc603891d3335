#pragma once
// A plain-text list of steps a run plays as a player would: keys and a
// virtual game controller go in as SDL events through the window's event pump,
// so the game reads them through its real input layer; checks stop the run
// with exit status 3 and a line naming the step. One step a line; `#` starts a
// comment.
//
// A word in double quotes may hold spaces ("Canvas/Pause Screen").
//
//   wait SECONDS               let real time pass
//   key NAME                   press a key (Input::keyFromName names) and release it a frame later
//   focus-lost                 the window reports it lost the focus (the player switched away)
//   pad-attach / pad-detach    plug SDL's virtual game controller in or out
//   pad-button NAME            press a pad button (a b x y back start dpup dpdown dpleft dpright)
//                              and release it a frame later
//   pad-axis NAME VALUE        hold a pad axis: leftx lefty rightx righty -1..1,
//                              lefttrigger righttrigger 0..1
//   expect-scene NAME [S]      wait up to S seconds (default 10) for the active scene
//   expect-active PATH [S]     wait up to S seconds for the object to be active in the hierarchy
//   expect-inactive PATH       the object is missing or inactive now
//   expect-timescale VALUE     the global time scale now
//   expect-int KEY VALUE       the stored integer now (missing reads as 0)
//   expect-string KEY VALUE    the stored string now
//   mark PATH                  remember where the object is and which way it faces
//   expect-forward PATH METRES the object moved at least METRES along the way it faced at `mark`
//   expect-turned PATH DEGREES its heading turned at least DEGREES to the right since `mark`
//                              (a negative number: at least that far to the left)

#include <SDL.h>

#include <filesystem>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

class Script {
 public:
  struct Step {
    int line = 0;
    std::string command;
    std::vector<std::string> args;
  };

  /// Reads and checks a script; null with `error` naming the line on a bad step.
  static std::unique_ptr<Script> load(const std::filesystem::path& file, std::string& error);
  ~Script();

  /// Plays steps up to the next wait; call once per frame before the events are polled.
  /// `dt` is the real time the coming frame lasts.
  void beforeFrame(engine::Runtime& rt, float dt);
  /// True once every step has run or one failed.
  bool finished() const { return failed_ || next_ >= steps_.size(); }
  /// True if a check failed (its line went to standard error).
  bool failed() const { return failed_; }

 private:
  Script() = default;
  // True if the step is done; false to try it again next frame.
  bool run(const Step& step, engine::Runtime& rt);
  void fail(const Step& step, const std::string& why);
  bool waitFor(bool done, const Step& step, std::size_t timeoutArg, const std::string& why);
  void pushKey(SDL_Keycode key, bool down);
  void pushPadButton(int button, bool down);

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool failed_ = false;
  float waited_ = 0.f;  // real seconds spent on the current step
  float frameDt_ = 0.f;
  std::vector<SDL_Keycode> keysToRelease_;
  std::vector<int> padButtonsToRelease_;
  SDL_Joystick* pad_ = nullptr;
  int padDevice_ = -1;
  glm::vec3 markPosition_{0.f};
  glm::vec3 markForward_{0.f, 0.f, -1.f};
};
