#pragma once
// UI components carried by scene objects with a rectangle transform: text
// labels and images. They hold what the UI pass draws; the game sets them.

#include <glm/glm.hpp>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"

namespace engine {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

template <>
struct EnumNames<TextAlignment> {
  static constexpr std::array<const char*, 9> names = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                       "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                       "LowerLeft",  "LowerCenter",  "LowerRight"};
};

/// A text label; rich-text colour tags (<color=red>…</color>) are drawn in their colours.
class Text : public Behaviour {
 public:
  std::string text;
  glm::vec4 color{1.f};
  float fontSize = 32.f;  // UI units
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool wrap = true;
  bool richText = true;
  /// Takes pointer events (and blocks what lies beneath); labels let them through by default.
  bool raycastTarget = false;

  static void describe(FieldTable<Text>& t);
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

template <>
struct EnumNames<ImageType> {
  static constexpr std::array<const char*, 2> names = {"Simple", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr std::array<const char*, 3> names = {"Horizontal", "Vertical", "Radial360"};
};

/// A coloured, optionally textured rectangle; in the filled type only `fillAmount` of it shows
/// (radial fills sweep clockwise from their origin).
class Image : public Behaviour {
 public:
  glm::vec4 color{1.f};
  std::string sprite;  // picture name in content/images; empty: plain colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin =
      0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 top, 1 right, 2 bottom, 3 left
  /// Draws the image; when off it is neither drawn nor hit by the pointer.
  bool enabledDrawing = true;
  /// Takes pointer events (and blocks what lies beneath).
  bool raycastTarget = true;

  /// The shown fraction in the filled type, kept within 0 to 1.
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f) { fillAmount_ = f < 0.f ? 0.f : (f > 1.f ? 1.f : f); }
  bool hasSprite() const { return !sprite.empty(); }

  static void describe(FieldTable<Image>& t);

 private:
  float fillAmount_ = 1.f;
};

/// Registers the UI components with the registry.
void registerUiTypes(Registry& r);

}  // namespace engine
