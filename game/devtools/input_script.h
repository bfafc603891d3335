#pragma once
// Input scripts for QA and demos (`tractor --script FILE`): a plain-text list
// of steps played on top of the normal game, one step a line, `#` starts a
// comment. Keys, clicks and pad input are posted as device events, so they
// take the same path through the window, the input layer and the UI as a
// player's; named axes and tilt are held on the input layer.
//
//   wait SECONDS                 real seconds
//   wait-scene NAME [TIMEOUT]    until the active scene is NAME (TIMEOUT real seconds, default 10)
//   wait-active PATH [TIMEOUT]   until the object at PATH is active in the hierarchy (default 10)
//   click PATH                   pointer press, then release, at the centre of that UI object
//   key down|up|press NAME       a key by name ("w", "space", "escape"); press is down, then up
//   axis NAME VALUE              holds a named axis ("Horizontal") at VALUE
//   tilt X Y Z                   holds the tilt reading, in g
//   pad down|up BUTTON           a controller button ("a", "b", "start")
//   pad axis NAME VALUE          a controller axis ("leftx", "righttrigger")
//   screenshot FILE              writes this frame as a PNG
//   quit                         ends the run
//
// A step that times out or names a missing object fails the run: one error
// line names the script's line, and the program exits with status 3. After
// the last step the run ends with status 0.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"

namespace Vantrel::Utilities {

/// One parsed step: its verb, its words and the line it came from.
struct ScriptStep {
  enum class Kind {
    Wait,
    WaitScene,
    WaitActive,
    Click,
    Key,
    Axis,
    Tilt,
    PadButton,
    PadAxis,
    Screenshot,
    Quit
  };
  Kind kind = Kind::Wait;
  int line = 0;
  std::string name;                   // scene, path, key, axis, button or file
  bool down = false;                  // key and pad button steps
  bool press = false;                 // key press: down, then up next frame
  float seconds = 0.f;                // wait length or timeout, real seconds
  float values[3] = {0.f, 0.f, 0.f};  // axis value, or the tilt reading
};

struct InputScript {
  static constexpr float kDefaultTimeout = 10.f;  // real seconds a wait-scene or wait-active waits
  /// Largest script file read, in bytes (default 1 MiB).
  static constexpr std::size_t kMaxBytes = 1024 * 1024;

  std::string file;  // where it was read from, for messages
  std::vector<ScriptStep> steps;

  /// Parses a script's text; on a bad line returns nullopt with `error` naming the line.
  static std::optional<InputScript> parse(std::string_view text, std::string file, std::string& error);
  /// Reads and parses a file: only a regular file of at most kMaxBytes.
  static std::optional<InputScript> load(const std::filesystem::path& path, std::string& error);
};

/// Plays a script, one step after another, from an object kept across scenes.
class InputScriptPlayer : public engine::Behaviour {
 public:
  /// The script to play; set before the first frame.
  void play(InputScript script);

  /// True once the last step is done or a quit step ran.
  bool finished() const { return finished_; }
  /// True if a step failed; failure() names the script's line.
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  /// The step being played, as an index into the script's steps.
  std::size_t current() const { return next_; }

  /// The run ended before the script did (a frame limit, a closed window): fails the current step.
  void cutShort();

  void onFrame() override;

 private:
  /// Plays the current step; true when it is done and the next may start.
  bool run(const ScriptStep& step);
  bool waitUntil(const ScriptStep& step, bool condition, const std::string& what);
  bool click(const ScriptStep& step);
  /// Fails the step if its event could not be posted; returns `ok`.
  bool posted(const ScriptStep& step, bool ok);
  void fail(const ScriptStep& step, const std::string& why);
  void finish();

  InputScript script_;
  std::size_t next_ = 0;
  double stepStarted_ = -1.0;  // real time the current step began
  int phase_ = 0;              // frames into a two-frame step (press, click)
  bool finished_ = false;
  std::string failure_;
};

}  // namespace Vantrel::Utilities
