#pragma once
// A small headless window with a renderer, a camera, and helpers to find
// where a world point lands on screen and what colour is there.

#include <gtest/gtest.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace engine::test {

/// One RGB pixel as 0..255 ints, easy to compare.
struct Pixel {
  int r = 0, g = 0, b = 0;
  int sum() const { return r + g + b; }
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

/// Distance between a pixel and a 0..1 colour, in 0..255 units.
inline float distance(const Pixel& p, glm::vec3 color) {
  return glm::distance(glm::vec3(p.r, p.g, p.b), color * 255.f);
}

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  void SetUp() override {
    WindowOptions options;
    options.headless = true;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    options.msaaSamples = 0;
    std::string error;
    window_ = Window::create(options, &error);
    ASSERT_NE(window_, nullptr) << error;
    renderer_ = Renderer::create(*window_, &error);
    ASSERT_NE(renderer_, nullptr) << error;
    box_ = renderer_->createMesh(makeBox());
    ground_ = renderer_->createMesh(makePlane());
    settings_ = lookFrom({0.f, 3.f, 6.f}, {0.f, 0.5f, 0.f});
    settings_.fogEnabled = false;
  }

  void TearDown() override {
    renderer_.reset();
    window_.reset();
  }

  /// Settings for a 60 degree camera at eye looking at target.
  static FrameSettings lookFrom(glm::vec3 eye, glm::vec3 target) {
    FrameSettings s;
    s.cameraPosition = eye;
    s.view = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
    s.projection = glm::perspective(glm::radians(60.f), float(kWidth) / float(kHeight), 0.1f, 300.f);
    return s;
  }

  static glm::mat4 boxAt(glm::vec3 centre, glm::vec3 size = glm::vec3(1.f)) {
    return glm::scale(glm::translate(glm::mat4(1.f), centre), size);
  }

  /// A 100 m ground, then the draws given, rendered with settings_.
  template <typename Draws>
  std::vector<std::uint8_t> render(Draws&& draws,
                                   const Material& ground = Material{glm::vec4(0.4f, 0.6f, 0.3f, 1)}) {
    renderer_->beginFrame(settings_);
    renderer_->draw(ground_, ground, glm::scale(glm::mat4(1.f), glm::vec3(100.f, 1.f, 100.f)));
    draws();
    renderer_->endFrame();
    return renderer_->readPixels();
  }

  /// A box of 1 m resting on the ground at the origin, under the given material.
  std::vector<std::uint8_t> renderBox(const Material& material) {
    return render([&] { renderer_->draw(box_, material, boxAt({0.f, 0.5f, 0.f})); });
  }

  /// Where a world point shows on screen, in pixels from the top-left.
  glm::ivec2 toPixel(glm::vec3 world) const {
    glm::vec4 clip = settings_.projection * settings_.view * glm::vec4(world, 1.f);
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth),
            static_cast<int>((0.5f - ndc.y * 0.5f) * kHeight)};
  }

  static Pixel at(const std::vector<std::uint8_t>& pixels, glm::ivec2 p, int width = kWidth) {
    std::size_t i =
        (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(p.x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  Pixel at(const std::vector<std::uint8_t>& pixels, glm::vec3 world) const {
    return at(pixels, toPixel(world));
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  MeshHandle box_;
  MeshHandle ground_;
  FrameSettings settings_;
};

}  // namespace engine::test
