/*
 * Reads a text script of one step per line and plays it against the running game as synthetic
 * input, waits, screenshots and a quit. Loading turns the text into checked steps, or into one
 * error naming file and line; the player then works through them from onFrame, carrying on within
 * a frame until a step has to wait. The position, the start time and the phase of the current step
 * are kept between frames and reset together when a step ends. Success and failure both end by
 * asking the runtime to quit.
 */
#include "game/devtools/input_script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/synthetic_events.h"
#include "engine/log/log.h"
#include "engine/platform/data_folder.h"
#include "engine/render/scene_render.h"
#include "engine/ui/ui_system.h"

namespace Vantrel::Utilities {
namespace {

using Kind = ScriptStep::Kind;

constexpr float kLayoutWait = 1.f;  // real seconds a click waits for its object to be laid out

// Splits at any whitespace, so a carriage return left by a Windows line end disappears here too.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Joins the words from `from` up to but not including `to` with single spaces, so a name that
// holds two spaces in a row cannot be written in a script.
std::string join(const std::vector<std::string>& w, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += (i == from ? "" : " ") + w[i];
  return out;
}

// A plain decimal number ("2", "-0.5", "1e3"). strtof, not from_chars: the web build's C++ library
// reads no floats with from_chars. What strtof takes beyond from_chars (a leading space or '+', hex)
// is refused here, so both builds read the same scripts the same way.
bool toNumber(std::string_view s, float& out) {
  if (s.empty() || s.front() == '+' || std::isspace(static_cast<unsigned char>(s.front())) ||
      s.find_first_of("xX") != std::string_view::npos)
    return false;
  const std::string text(s);
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  // The whole text has to be used up, which refuses "2s"; the finite test refuses "inf", "nan" and
  // values too large for a float, such as "1e99". `out` is left alone on refusal.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// One line's step; an error text names what is wrong with it.
std::optional<ScriptStep> parseLine(const std::vector<std::string>& w, int line, std::string& error) {
  ScriptStep s;
  s.line = line;
  const std::string& verb = w[0];
  const std::size_t n = w.size();
  // Sets the error only when the check fails and hands the result back. The conditions passed to
  // it test the word count first, so that a short line is refused before a missing word is read.
  auto need = [&](bool ok, const char* form) {
    if (!ok) error = std::string("expected '") + form + "'";
    return ok;
  };
  if (verb == "wait") {
    s.kind = Kind::Wait;
    if (!need(n == 2 && toNumber(w[1], s.seconds) && s.seconds >= 0.f, "wait SECONDS")) return std::nullopt;
  } else if (verb == "wait-scene" || verb == "wait-active") {
    s.kind = verb == "wait-scene" ? Kind::WaitScene : Kind::WaitActive;
    s.seconds = InputScript::kDefaultTimeout;
    std::size_t end = n;
    // A last word that is a number is the timeout; object and scene names may hold spaces.
    if (float t = 0.f; n >= 3 && toNumber(w[n - 1], t)) {
      // "wait-scene Level 2" therefore waits for the scene "Level" for 2 seconds; to wait for a
      // scene called "Level 2", give the timeout as well, as in "wait-scene Level 2 30". With a
      // single word after the verb, even a number is taken as the name.
      if (!need(t > 0.f, "a timeout above 0 seconds")) return std::nullopt;
      s.seconds = t;
      end = n - 1;
    }
    if (!need(end >= 2, verb == "wait-scene" ? "wait-scene NAME [TIMEOUT]" : "wait-active PATH [TIMEOUT]"))
      return std::nullopt;
    s.name = join(w, 1, end);
  } else if (verb == "click") {
    s.kind = Kind::Click;
    if (!need(n >= 2, "click PATH")) return std::nullopt;
    s.name = join(w, 1, n);
  } else if (verb == "key") {
    s.kind = Kind::Key;
    if (!need(n >= 3 && (w[1] == "down" || w[1] == "up" || w[1] == "press"), "key down|up|press NAME"))
      return std::nullopt;
    s.down = w[1] == "down";
    s.press = w[1] == "press";
    s.name = join(w, 2, n);
    // Names are checked while parsing, so a misspelt key stops the script before its first step
    // runs, and the player can convert the name again without a check.
    if (engine::Input::keyFromName(s.name) == SDLK_UNKNOWN) {
      error = "unknown key '" + s.name + "'";
      return std::nullopt;
    }
  } else if (verb == "axis") {
    s.kind = Kind::Axis;
    // The value is the last word, so the name may hold spaces: "axis Mouse X 0.5" sets "Mouse X"
    // to 0.5.
    if (!need(n >= 3 && toNumber(w[n - 1], s.values[0]), "axis NAME VALUE")) return std::nullopt;
    s.name = join(w, 1, n - 1);
  } else if (verb == "tilt") {
    s.kind = Kind::Tilt;
    if (!need(n == 4 && toNumber(w[1], s.values[0]) && toNumber(w[2], s.values[1]) &&
                  toNumber(w[3], s.values[2]),
              "tilt X Y Z"))
      return std::nullopt;
  } else if (verb == "pad" && n >= 2 && w[1] == "axis") {
    // This form has to be tested before the plain pad form, which would refuse "axis" as neither
    // down nor up.
    s.kind = Kind::PadAxis;
    if (!need(n == 4 && toNumber(w[3], s.values[0]), "pad axis NAME VALUE")) return std::nullopt;
    s.name = w[2];
    if (engine::synthetic::padAxisFromName(s.name) == SDL_CONTROLLER_AXIS_INVALID) {
      error = "unknown pad axis '" + s.name + "'";
      return std::nullopt;
    }
  } else if (verb == "pad") {
    s.kind = Kind::PadButton;
    if (!need(n == 3 && (w[1] == "down" || w[1] == "up"), "pad down|up BUTTON")) return std::nullopt;
    s.down = w[1] == "down";
    s.name = w[2];
    if (engine::synthetic::padButtonFromName(s.name) == SDL_CONTROLLER_BUTTON_INVALID) {
      error = "unknown pad button '" + s.name + "'";
      return std::nullopt;
    }
  } else if (verb == "screenshot") {
    s.kind = Kind::Screenshot;
    if (!need(n >= 2, "screenshot FILE")) return std::nullopt;
    s.name = join(w, 1, n);
  } else if (verb == "quit") {
    s.kind = Kind::Quit;
    if (!need(n == 1, "quit")) return std::nullopt;
  } else {
    error = "unknown step '" + verb + "'";
    return std::nullopt;
  }
  return s;
}

}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string file, std::string& error) {
  InputScript script;
  script.file = std::move(file);
  std::istringstream in{std::string(text)};
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines are counted too, so the number in an error is the line's place in
    // the file.
    ++number;
    // A hash starts a comment anywhere in a line, so no name in a script can contain one.
    if (std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    std::string why;
    std::optional<ScriptStep> step = parseLine(w, number, why);
    // One bad line rejects the whole script; no partial list of steps is returned.
    if (!step) {
      error = script.file + ":" + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
    script.steps.push_back(std::move(*step));
  }
  return script;
}

std::optional<InputScript> InputScript::load(const std::filesystem::path& path, std::string& error) {
  // A FIFO, a device or a folder named by mistake is refused at once instead of blocking or reading for ever.
  const engine::OutsideFile read = engine::readOutsideFile(path, kMaxBytes);
  if (read.status != engine::OutsideFile::Status::Read) {
    error = "cannot read the script " + path.string() + (read.why.empty() ? "" : " (" + read.why + ")");
    return std::nullopt;
  }
  return parse(read.text, path.string(), error);
}

void InputScriptPlayer::play(InputScript script) {
  script_ = std::move(script);
  next_ = 0;
  // A negative start means the step has not begun. Its clock is set on the first frame that runs
  // it, so time between play() and that frame does not count towards a wait.
  stepStarted_ = -1.0;
  phase_ = 0;
  finished_ = false;
  failure_.clear();
}

void InputScriptPlayer::onFrame() {
  // Steps that finish at once run together in one frame: two axis steps followed by "wait 1" all
  // start in the same frame, and the wait then holds the loop. A failure or a quit step ends the
  // loop, so later steps are not run.
  while (!finished_ && failure_.empty() && next_ < script_.steps.size()) {
    if (stepStarted_ < 0.0) stepStarted_ = runtime().clock().realTime();
    if (!run(script_.steps[next_])) break;
    // A press or click ends with its release: the next step's input waits for the next frame, or a
    // press straight after it would reach the game in the same frame as this release and be lost.
    const bool released = phase_ > 0;
    ++next_;
    stepStarted_ = -1.0;
    phase_ = 0;
    if (released) break;
  }
  // A script without steps ends here on its first frame.
  if (!finished_ && failure_.empty() && next_ >= script_.steps.size()) finish();
}

// Turns a run that stops early into a failure that names the pending step; a result already
// reached is kept.
void InputScriptPlayer::cutShort() {
  if (finished_ || failed() || next_ >= script_.steps.size()) return;
  fail(script_.steps[next_], "the run ended before this step was done");
}

// Returns true when the step is done. False means either call again next frame or that the step
// has failed; failure_ tells the two apart.
bool InputScriptPlayer::run(const ScriptStep& step) {
  engine::Runtime& rt = runtime();
  engine::Input& input = context().input();
  const double waited = rt.clock().realTime() - stepStarted_;
  switch (step.kind) {
    case Kind::Wait:
      return waited >= static_cast<double>(step.seconds);
    case Kind::WaitScene:
      // The name alone is not enough: while a switch is pending, the active scene is about to be
      // replaced, and the next steps would act on the old one.
      return waitUntil(step, rt.activeSceneName() == step.name && !rt.sceneSwitchPending(),
                       "the scene " + step.name);
    case Kind::WaitActive: {
      // The path is looked up again on each frame, since the object may be created or replaced
      // during the wait; the timeout text tells a missing object from an inactive one.
      engine::SceneObject* o = rt.findByPath(step.name);
      return waitUntil(
          step, o && o->activeInHierarchy(),
          o ? "the object '" + step.name + "' to be active" : "an object at '" + step.name + "'");
    }
    case Kind::Click:
      return click(step);
    case Kind::Key: {
      const engine::Key key = engine::Input::keyFromName(step.name);
      // A press takes two calls: phase 0 posts the key down and returns false, phase 1 posts it up
      // and returns true. Plain down and up steps leave the phase at 0, so the next step may
      // follow in the same frame.
      const bool down = step.press ? phase_ == 0 : step.down;
      if (!posted(step, engine::synthetic::postKey(key, down))) return false;
      // A press is down in this frame and up in the next.
      return !step.press || phase_++ > 0;
    }
    case Kind::Axis:
      input.injectAxis(step.name, step.values[0]);
      return true;
    case Kind::Tilt:
      input.injectTilt({step.values[0], step.values[1], step.values[2]});
      return true;
    case Kind::PadButton:
      return posted(
          step, engine::synthetic::postPadButton(engine::synthetic::padButtonFromName(step.name), step.down));
    case Kind::PadAxis:
      return posted(step, engine::synthetic::postPadAxis(engine::synthetic::padAxisFromName(step.name),
                                                         step.values[0]));
    case Kind::Screenshot:
      if (engine::RenderSystem* render = context().findRender())
        render->requestScreenshot(step.name);
      else
        fail(step, "there is no renderer to take the screenshot " + step.name);
      // The step counts as done once the picture is requested. After a failure true is harmless,
      // because the loop in onFrame stops on failure_.
      return true;
    case Kind::Quit:
      finish();
      return true;
  }
  return true;
}

bool InputScriptPlayer::waitUntil(const ScriptStep& step, bool condition, const std::string& what) {
  // The condition is tested before the time, so one that comes true on the first frame past the
  // timeout still passes.
  if (condition) return true;
  const double waited = runtime().clock().realTime() - stepStarted_;
  if (waited > static_cast<double>(step.seconds)) {
    std::ostringstream why;
    why << "timed out after " << step.seconds << " s waiting for " << what;
    fail(step, why.str());
  }
  return false;
}

// Runs once to press and again on a later frame to release, looking the object up each time, so it
// must still be there and on screen for the release. A missing object fails at once; a script that
// expects it to appear needs a wait-active step first.
bool InputScriptPlayer::click(const ScriptStep& step) {
  engine::SceneObject* o = runtime().findByPath(step.name);
  if (!o) {
    fail(step, "no object at '" + step.name + "'");
    return false;
  }
  engine::UiSystem* ui = context().findUi();
  // A missing UI system, an inactive object and one without a layout all give null here and share
  // the short wait below.
  const engine::UiElement* element = ui && o->activeInHierarchy() ? ui->find(*o) : nullptr;
  if (!element) {
    // An object shown this frame is laid out at the next frame's start; a short wait covers that.
    const double waited = runtime().clock().realTime() - stepStarted_;
    if (waited > static_cast<double>(kLayoutWait))
      fail(step, "the object '" + step.name + "' is not shown on screen");
    return false;
  }
  // The layout is in drawable pixels; mouse events arrive in window points.
  const glm::vec2 points = element->rect.center() / context().input().pointScale();
  // Phase 0 presses and phase 1 releases, as for a key press; the phase moves on only when the
  // event was accepted.
  if (!posted(step, engine::synthetic::postMouseButton(points, phase_ == 0))) return false;
  return phase_++ > 0;
}

bool InputScriptPlayer::posted(const ScriptStep& step, bool ok) {
  if (!ok) fail(step, "the event queue refused the step's input");
  return ok;
}

// Records the first line of the result as file, line and reason, the same form as a parse error.
// It only asks for the quit, so callers still have to return, and a non-empty failure_ is what
// keeps further steps from running.
void InputScriptPlayer::fail(const ScriptStep& step, const std::string& why) {
  failure_ = script_.file + ":" + std::to_string(step.line) + ": " + why;
  engine::Log::error("script: " + failure_);
  runtime().requestQuit();
}

void InputScriptPlayer::finish() {
  finished_ = true;
  engine::Log::info("script: " + script_.file + " done");
  runtime().requestQuit();
}

}  // namespace Vantrel::Utilities
