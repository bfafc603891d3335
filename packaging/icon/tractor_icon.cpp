#include "tractor_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tractor_icon {
namespace {

struct Colour {
  float r, g, b;
};

// A shape in icon units (0..1 across, 0 at the top); inside() decides one sample point.
struct Shape {
  enum Kind { Circle, Box } kind;
  float x0, y0, x1, y1;  // circle: centre and radius in x1; box: corners
  float corner;          // rounded-corner radius of a box
  Colour colour;
};

bool inside(const Shape& s, float x, float y) {
  if (s.kind == Shape::Circle) {
    const float dx = x - s.x0;
    const float dy = y - s.y0;
    return dx * dx + dy * dy <= s.x1 * s.x1;
  }
  // Distance to the box shrunk by the corner radius, compared with that radius.
  const float cx = std::clamp(x, s.x0 + s.corner, s.x1 - s.corner);
  const float cy = std::clamp(y, s.y0 + s.corner, s.y1 - s.corner);
  const float dx = x - cx;
  const float dy = y - cy;
  return dx * dx + dy * dy <= s.corner * s.corner;
}

constexpr Colour kRed{0.78f, 0.16f, 0.13f};
constexpr Colour kDarkRed{0.55f, 0.10f, 0.09f};
constexpr Colour kTyre{0.13f, 0.13f, 0.14f};
constexpr Colour kHub{0.96f, 0.76f, 0.15f};
constexpr Colour kGlass{0.62f, 0.83f, 0.95f};
constexpr Colour kSteel{0.30f, 0.30f, 0.32f};

// Painted back to front: the later shape covers the earlier where they overlap.
const std::array kShapes{
    Shape{Shape::Box, 0.64f, 0.14f, 0.70f, 0.44f, 0.02f, kSteel},     // exhaust stack
    Shape{Shape::Box, 0.16f, 0.10f, 0.52f, 0.16f, 0.03f, kDarkRed},   // cab roof
    Shape{Shape::Box, 0.20f, 0.14f, 0.24f, 0.50f, 0.015f, kDarkRed},  // cab rear post
    Shape{Shape::Box, 0.45f, 0.14f, 0.49f, 0.50f, 0.015f, kDarkRed},  // cab front post
    Shape{Shape::Box, 0.24f, 0.18f, 0.45f, 0.44f, 0.01f, kGlass},     // cab window
    Shape{Shape::Box, 0.12f, 0.44f, 0.90f, 0.68f, 0.05f, kRed},       // body and bonnet
    Shape{Shape::Box, 0.84f, 0.50f, 0.93f, 0.64f, 0.03f, kDarkRed},   // grille
    Shape{Shape::Circle, 0.30f, 0.66f, 0.27f, 0, 0, kTyre},           // rear tyre
    Shape{Shape::Circle, 0.30f, 0.66f, 0.15f, 0, 0, kHub},            // rear hub
    Shape{Shape::Circle, 0.30f, 0.66f, 0.05f, 0, 0, kSteel},          // rear axle
    Shape{Shape::Circle, 0.77f, 0.78f, 0.16f, 0, 0, kTyre},           // front tyre
    Shape{Shape::Circle, 0.77f, 0.78f, 0.085f, 0, 0, kHub},           // front hub
    Shape{Shape::Circle, 0.77f, 0.78f, 0.03f, 0, 0, kSteel},          // front axle
};

// Samples per pixel along each side; 4 x 4 keeps the 16-pixel icon's edges smooth.
constexpr int kSamples = 4;

}  // namespace

std::vector<std::uint8_t> draw(int size) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(std::max(size, 0)) * std::max(size, 0) * 4, 0);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / size;
          const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / size;
          const Shape* top = nullptr;
          for (const Shape& s : kShapes) {
            if (inside(s, x, y)) top = &s;
          }
          if (top == nullptr) continue;
          r += top->colour.r;
          g += top->colour.g;
          b += top->colour.b;
          covered += 1;
        }
      }
      if (covered == 0) continue;
      // Colour is averaged over the covered samples only; coverage becomes alpha (straight, not
      // premultiplied).
      std::uint8_t* out = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
      out[0] = static_cast<std::uint8_t>(std::lround(255 * r / covered));
      out[1] = static_cast<std::uint8_t>(std::lround(255 * g / covered));
      out[2] = static_cast<std::uint8_t>(std::lround(255 * b / covered));
      out[3] = static_cast<std::uint8_t>(std::lround(255 * covered / (kSamples * kSamples)));
    }
  }
  return pixels;
}

}  // namespace tractor_icon
