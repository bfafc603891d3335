#include "game/ui/text_effects.h"

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace Vantrel {
namespace {

// Seconds of game time between two steps of the float-and-fade.
constexpr double kFloatStep = 0.02;

// Bytes of the UTF-8 character that starts with `lead`, so typing never shows half a letter.
std::size_t characterBytes(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

void AnimateText::showAnimatedText(std::string animatedString) {
  if (!txt) {
    engine::Text* label = object().getComponent<engine::Text>();
    if (!label) {
      engine::Log::error("ui: AnimateText on " + object().path() + " has no text label to show '" +
                         animatedString + "'");
      return;
    }
    txt = label;
    oldAlphaValue = alphaValue;
    oldPosition = transform().position();
  }
  txt->text = std::move(animatedString);
  object().setActive(true);
  startRoutine(animatedTextRoutine());
}

engine::Routine AnimateText::animatedTextRoutine() {
  engine::Clock& clock = runtime().clock();
  while (true) {
    co_await engine::waitGame(kFloatStep);
    // A fade that ended exactly on 0 leaves the label where it is, still shown.
    if (alphaValue <= 0.f) continue;
    const float dt = clock.frameDeltaTime();
    transform().translate(glm::vec3(0.f, moveSpeed * dt, 0.f));
    alphaValue -= dt;
    if (engine::Text* label = txt.get()) label->color = glm::vec4(1.f, 1.f, 1.f, alphaValue);
    if (alphaValue < 0.f) {
      object().setActive(false);
      co_return;
    }
  }
}

void AnimateText::onDisable() {
  // Before the first showing nothing has been recorded, and there is nothing to put back.
  if (!txt) return;
  alphaValue = oldAlphaValue;
  transform().setPosition(oldPosition);
}

void AnimateText::describe(engine::FieldTable<AnimateText>& t) {
  t.field("moveSpeed", &AnimateText::moveSpeed)
      .field("alphaValue", &AnimateText::alphaValue)
      .op("showAnimatedText", &AnimateText::showAnimatedText);
}

void Typer::onStart() {
  engine::Text* label = object().getComponent<engine::Text>();
  if (!label) {
    engine::Log::error("ui: Typer on " + object().path() + " has no text label to type into");
    return;
  }
  words = label->text;
  startRoutine(WriteText(words));
}

void Typer::showObjective(std::string text) {
  words = text;
  startRoutine(WriteText(std::move(text)));
}

engine::Routine Typer::WriteText(std::string text) {
  engine::Ref<engine::Text> label = object().getComponent<engine::Text>();
  if (!label) {
    engine::Log::error("ui: Typer on " + object().path() + " has no text label to type into");
    co_return;
  }
  std::string typed;
  typed.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = characterBytes(static_cast<unsigned char>(text[at]));
    typed.append(text, at, n);
    at += n;
    // The label may be taken away while typing goes on.
    if (!label) co_return;
    label->text = typed;
    engine::Log::info("HI there");
    co_await engine::waitGame(characterTimeGap);
  }
}

void Typer::describe(engine::FieldTable<Typer>& t) {
  t.field("characterTimeGap", &Typer::characterTimeGap)
      .field("words", &Typer::words)
      .op("showObjective", &Typer::showObjective);
}

}  // namespace Vantrel
