/*
 * Turns a text script into checked steps and plays them into a running game, one frame at a time.
 * Loading splits each line into words and tests them against a table of commands, so playback can
 * convert arguments without checking them again. Each call of beforeFrame first releases what the
 * previous call pressed, then runs steps until one has to wait, a check fails or the list ends.
 * Input steps feed SDL, while expect steps read the runtime and its store. A failure only sets a
 * flag, which ends the step loop through finished().
 */
#include "app/script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>
#include <sstream>

#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/platform/data_folder.h"
#include "engine/store/store.h"

namespace {

// Both bounds are inclusive and count the words after the command, not the command itself.
struct Shape {
  const char* command;
  std::size_t minArgs;
  std::size_t maxArgs;
};

// checkStep refuses a command that has no row here. A new command needs a row and also a branch in
// Script::run, whose last line would otherwise count it as done without doing anything.
constexpr Shape kShapes[] = {
    {"wait", 1, 1},
    {"key", 1, 1},
    {"focus-lost", 0, 0},
    {"pad-attach", 0, 0},
    {"pad-detach", 0, 0},
    {"pad-button", 1, 1},
    {"pad-axis", 2, 2},
    {"expect-scene", 1, 2},
    {"expect-active", 1, 2},
    {"expect-inactive", 1, 1},
    {"expect-timescale", 1, 1},
    {"expect-int", 2, 2},
    {"expect-string", 2, 2},
    {"mark", 1, 1},
    {"expect-forward", 2, 2},
    {"expect-turned", 2, 2},
};

// How far the heading turned from `before` to `after` about the world's up axis, seen from above:
// positive to the right (clockwise), negative to the left; a pitch or roll counts for nothing.
float degreesToTheRight(const glm::vec3& before, const glm::vec3& after) {
  // The 2D vectors hold world x and z, so their .y is z. From (0,0,-1) to (1,0,0), a is (0,-1) and
  // b is (1,0): the cross part is -1, the dot 0, atan2 gives -90 and the result is +90, a right
  // turn.
  const glm::vec2 a(before.x, before.z);
  const glm::vec2 b(after.x, after.z);
  // The cross product's up part: positive when `after` lies counter-clockwise of `before`.
  const float counterClockwise = a.y * b.x - a.x * b.y;
  // atan2 keeps the result within -180..180, so a right turn of 200 degrees reads as -160.
  return -glm::degrees(std::atan2(counterClockwise, glm::dot(a, b)));
}

// The default wait of the expect steps that wait, in real seconds.
constexpr float kDefaultTimeout = 10.f;

// The whole string must be a finite number: "1.5s", "nan" and "inf" are refused. `out` is written
// even when the result is false.
bool toFloat(const std::string& s, float& out) {
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// Words split at spaces; a word in double quotes may hold spaces ("Canvas/Pause Screen").
std::vector<std::string> splitWords(const std::string& text, std::string& error) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    // A quote only counts at the start of a word: a"b c" splits into a"b and c". The closing quote
    // ends the word even if no space follows.
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string::npos) {
        error = "a quote is not closed";
        return {};
      }
      words.push_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

// Gives -1 for an unknown name, which no SDL button uses. checkStep relies on that to refuse the
// step, and run looks the name up again when it plays.
int padButtonByName(const std::string& name) {
  static const std::pair<const char*, SDL_GameControllerButton> kButtons[] = {
      {"a", SDL_CONTROLLER_BUTTON_A},
      {"b", SDL_CONTROLLER_BUTTON_B},
      {"x", SDL_CONTROLLER_BUTTON_X},
      {"y", SDL_CONTROLLER_BUTTON_Y},
      {"back", SDL_CONTROLLER_BUTTON_BACK},
      {"start", SDL_CONTROLLER_BUTTON_START},
      {"dpup", SDL_CONTROLLER_BUTTON_DPAD_UP},
      {"dpdown", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      {"dpleft", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
      {"dpright", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
  };
  for (const auto& [n, b] : kButtons)
    if (name == n) return b;
  return -1;
}

int padAxisByName(const std::string& name) {
  static const std::pair<const char*, SDL_GameControllerAxis> kAxes[] = {
      {"leftx", SDL_CONTROLLER_AXIS_LEFTX},
      {"lefty", SDL_CONTROLLER_AXIS_LEFTY},
      {"rightx", SDL_CONTROLLER_AXIS_RIGHTX},
      {"righty", SDL_CONTROLLER_AXIS_RIGHTY},
      {"lefttrigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT},
      {"righttrigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
  };
  for (const auto& [n, a] : kAxes)
    if (name == n) return a;
  return -1;
}

// Checks a step's arguments once, at load, so a typo fails before the run rather than in its middle.
std::string checkStep(const Script::Step& s) {
  const Shape* shape = nullptr;
  for (const Shape& k : kShapes)
    if (s.command == k.command) shape = &k;
  if (!shape) return "unknown step '" + s.command + "'";
  // This has to precede the checks below, which read args[0] without testing that it exists.
  if (s.args.size() < shape->minArgs || s.args.size() > shape->maxArgs)
    return "'" + s.command + "' takes " + std::to_string(shape->minArgs) +
           (shape->maxArgs != shape->minArgs ? " or " + std::to_string(shape->maxArgs) : "") + " argument(s)";
  float number = 0.f;
  // True means the argument is present but is not a number. A missing one passes, which lets the
  // optional timeout of expect-scene and expect-active be left out.
  const auto needNumber = [&](std::size_t i) { return i < s.args.size() && !toFloat(s.args[i], number); };
  if ((s.command == "wait" || s.command == "expect-timescale") && needNumber(0))
    return "not a number: " + s.args[0];
  if ((s.command == "pad-axis" || s.command == "expect-forward" || s.command == "expect-turned" ||
       s.command == "expect-int") &&
      needNumber(1))
    return "not a number: " + s.args[1];
  if ((s.command == "expect-scene" || s.command == "expect-active") && needNumber(1))
    return "not a number of seconds: " + s.args[1];
  if (s.command == "key" && engine::Input::keyFromName(s.args[0]) == SDLK_UNKNOWN)
    return "unknown key " + s.args[0];
  if (s.command == "pad-button" && padButtonByName(s.args[0]) < 0) return "unknown pad button " + s.args[0];
  if (s.command == "pad-axis" && padAxisByName(s.args[0]) < 0) return "unknown pad axis " + s.args[0];
  return {};
}

}  // namespace

std::unique_ptr<Script> Script::load(const std::filesystem::path& file, std::string& error) {
  // Only a regular file: a FIFO or a device named by mistake is refused instead of blocking.
  constexpr std::size_t kMaxScriptBytes = 1024 * 1024;
  const engine::OutsideFile read = engine::readOutsideFile(file, kMaxScriptBytes);
  if (read.status != engine::OutsideFile::Status::Read) {
    error = "cannot read the script " + file.string() + (read.why.empty() ? "" : " (" + read.why + ")");
    return nullptr;
  }
  std::istringstream in(read.text);
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<Script> script(new Script());
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // The cut happens before quotes are looked at, so a # inside a quoted word starts a comment
    // too.
    if (const std::size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::string why;
    std::vector<std::string> words = splitWords(text, why);
    // An unclosed quote also yields no words, but it sets `why`; testing both skips blank lines
    // and still reports the quote.
    if (words.empty() && why.empty()) continue;
    Step step;
    step.line = line;
    if (!words.empty()) {
      step.command = words.front();
      step.args.assign(words.begin() + 1, words.end());
      why = checkStep(step);
    }
    if (!why.empty()) {
      error = file.string() + ":" + std::to_string(line) + ": " + why;
      return nullptr;
    }
    script->steps_.push_back(std::move(step));
  }
  return script;
}

// The joystick is closed before its virtual device is detached, and both calls need SDL's joystick
// subsystem to be still running.
Script::~Script() {
  if (pad_ != nullptr) SDL_JoystickClose(pad_);
  if (padDevice_ >= 0) SDL_JoystickDetachVirtual(padDevice_);
}

void Script::beforeFrame(engine::Runtime& rt, float dt) {
  frameDt_ = dt;
  // Releases go out before any new step runs, so a press from the last call has lasted one frame.
  // They also precede the finished() test, so a key pressed by the final step is released if this
  // is called once more.
  for (SDL_Keycode key : keysToRelease_) pushKey(key, false);
  keysToRelease_.clear();
  for (int button : padButtonsToRelease_) pushPadButton(button, false);
  padButtonsToRelease_.clear();
  while (!finished()) {
    // Steps that finish at once all run within the same call, so two key steps in a row are both
    // pressed in one frame.
    if (!run(steps_[next_], rt)) {
      waited_ += dt;
      return;
    }
    ++next_;
    // Each step counts its own time from zero, including one that starts later in this same call.
    waited_ = 0.f;
  }
}

// Only reports and sets the flag; the caller still has to return. The first failure ends playback,
// since finished() then holds.
void Script::fail(const Step& step, const std::string& why) {
  std::fprintf(stderr, "script: line %d (%s): %s\n", step.line, step.command.c_str(), why.c_str());
  failed_ = true;
}

// The condition is tested before the time, so one that comes true on the last try still passes. On
// a timeout the result is false as well, and failed_ is what stops the script. With the default 10
// s and frames of 0.5 s, the 21st try fails, as 10 + 0.5 > 10.
bool Script::waitFor(bool done, const Step& step, std::size_t timeoutArg, const std::string& why) {
  if (done) return true;
  float timeout = kDefaultTimeout;
  if (timeoutArg < step.args.size()) toFloat(step.args[timeoutArg], timeout);
  if (waited_ + frameDt_ > timeout) fail(step, why);
  return false;
}

void Script::pushKey(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&e);
}

void Script::pushPadButton(int button, bool down) {
  // The virtual pad turns this into SDL_CONTROLLERBUTTON events on the next poll.
  if (pad_ != nullptr) SDL_JoystickSetVirtualButton(pad_, button, down ? 1 : 0);
}

bool Script::run(const Step& s, engine::Runtime& rt) {
  const std::string& c = s.command;
  const auto number = [&](std::size_t i) {
    float v = 0.f;
    toFloat(s.args[i], v);
    return v;
  };
  // Ends in the call whose coming frame would pass the wait. For 0.3 s at 0.1 s a frame, the third
  // call has 0.3, not above 0.3001, and the fourth has 0.4 and is done. The margin keeps rounding
  // in the sum from ending the wait a frame early.
  if (c == "wait") return waited_ + frameDt_ > number(0) + 1e-4f;
  if (c == "key") {
    const SDL_Keycode key = engine::Input::keyFromName(s.args[0]);
    pushKey(key, true);
    keysToRelease_.push_back(key);
    return true;
  }
  if (c == "focus-lost") {
    // What the window reports when the player switches away (a phone's home button, Alt+Tab).
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    if (SDL_Window* w = SDL_GetKeyboardFocus()) e.window.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&e);
    return true;
  }
  if (c == "pad-attach") {
    // A second attach keeps the pad already there.
    if (pad_ != nullptr) return true;
    padDevice_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    pad_ = padDevice_ >= 0 ? SDL_JoystickOpen(padDevice_) : nullptr;
    // If attaching worked but opening did not, padDevice_ stays set, so the destructor still
    // detaches the device.
    if (pad_ == nullptr) {
      fail(s, std::string("no virtual game controller: ") + SDL_GetError());
      return true;
    }
    // Triggers report the joystick's whole range; at rest they sit at its bottom.
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    return true;
  }
  if (c == "pad-detach") {
    if (pad_ != nullptr) SDL_JoystickClose(pad_);
    if (padDevice_ >= 0) SDL_JoystickDetachVirtual(padDevice_);
    // Resetting both fields keeps the destructor from closing the pad twice and lets a later
    // pad-attach plug in a new one.
    pad_ = nullptr;
    padDevice_ = -1;
    return true;
  }
  if (c == "pad-button" || c == "pad-axis") {
    if (pad_ == nullptr) {
      fail(s, "no pad attached (pad-attach first)");
      return true;
    }
    if (c == "pad-button") {
      const int button = padButtonByName(s.args[0]);
      pushPadButton(button, true);
      padButtonsToRelease_.push_back(button);
    } else {
      const int axis = padAxisByName(s.args[0]);
      const bool trigger =
          axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      // Sticks take -1..1; triggers 0..1 spread over the joystick's whole range.
      const float v = std::clamp(number(1), trigger ? 0.f : -1.f, 1.f);
      // A trigger at 0 gives -32768 and at 1 gives 32767; a stick at -1 gives -32767 and at 0.5
      // gives 16384 after rounding. Unlike a button, the axis keeps its value until another step
      // changes it.
      const float raw = trigger ? -32768.f + v * 65535.f : v * 32767.f;
      SDL_JoystickSetVirtualAxis(pad_, axis, static_cast<Sint16>(std::lround(raw)));
    }
    return true;
  }
  // A pending switch counts as not there yet, or the next steps could act on a scene about to be
  // replaced.
  if (c == "expect-scene")
    return waitFor(rt.activeSceneName() == s.args[0] && !rt.sceneSwitchPending(), s, 1,
                   "the scene is '" + rt.activeSceneName() + "', not '" + s.args[0] + "'");
  if (c == "expect-active") {
    // Looked up afresh on each try, so no object pointer is kept from one frame to the next.
    const engine::SceneObject* o = rt.findByPath(s.args[0]);
    return waitFor(o && o->activeInHierarchy(), s, 1,
                   o ? "the object is inactive" : "no object at " + s.args[0]);
  }
  if (c == "expect-inactive") {
    const engine::SceneObject* o = rt.findByPath(s.args[0]);
    if (o && o->activeInHierarchy()) fail(s, "the object is active");
    return true;
  }
  if (c == "expect-timescale") {
    const float scale = rt.clock().timeScale();
    if (std::abs(scale - number(0)) > 1e-5f) fail(s, "the time scale is " + std::to_string(scale));
    return true;
  }
  if (c == "expect-int" || c == "expect-string") {
    engine::Store* store = rt.context().findStore();
    if (!store) {
      fail(s, "the run has no store");
      return true;
    }
    if (c == "expect-int") {
      const int value = store->getInt(s.args[0], 0);
      // The expected value is rounded to the nearest integer, so 2.6 compares as 3.
      if (value != std::lround(number(1))) fail(s, s.args[0] + " is " + std::to_string(value));
    } else {
      const std::string value = store->getString(s.args[0], "");
      if (value != s.args[1]) fail(s, s.args[0] + " is '" + value + "'");
    }
    return true;
  }
  if (c == "mark" || c == "expect-forward" || c == "expect-turned") {
    const engine::SceneObject* o = rt.findByPath(s.args[0]);
    if (!o) {
      fail(s, "no object at " + s.args[0]);
      return true;
    }
    const glm::vec3 position = o->transform().position();
    if (c == "mark") {
      // There is a single mark, and a new one overwrites it. The later checks compare whichever
      // object they name with it, or with the origin facing -z if no mark step ran.
      markPosition_ = position;
      markForward_ = o->transform().forward();
    } else if (c == "expect-forward") {
      // Only the part of the move along the marked heading counts. Marked at the origin facing
      // (0,0,-1) and now at (3,0,-5), the object has moved 5 m; going backwards gives a negative
      // figure.
      if (const float moved = glm::dot(position - markPosition_, markForward_); moved < number(1))
        fail(s, "moved " + std::to_string(moved) + " m forward");
    } else if (const float turned = degreesToTheRight(markForward_, o->transform().forward());
               number(1) >= 0.f ? turned < number(1) : turned > number(1)) {
      // The sign of the argument picks the direction: for -90, a turn of -100 passes and -80
      // fails. As the measured turn stays within 180 either way, a larger demand cannot be met.
      fail(s, "turned " + std::to_string(turned) + " degrees to the right");
    }
    return true;
  }
  return true;
}
