// Multisampling of the 3D view switched while running, on the real offscreen window: a tilted edge
// between two flat colours shows in-between shades only while samples are on.

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "render_fixture.h"

namespace engine::test {
namespace {

class MsaaTest : public RenderFixture {
 protected:
  // A white square turned 30 degrees on black: no sky, no light, only its own glow, so every pixel
  // is either black or white but for where the edges cut through it.
  std::vector<std::uint8_t> tiltedSquare() {
    FrameSettings s = settings_;
    s.skyEnabled = false;
    s.shadowsEnabled = false;
    s.fogEnabled = false;
    s.lightIntensity = 0.f;
    s.ambientColor = glm::vec3(0.f);
    s.clearColor = {0.f, 0.f, 0.f, 1.f};
    s.cameraPosition = {0.f, 0.f, 5.f};
    s.view = glm::lookAt(s.cameraPosition, glm::vec3(0.f), glm::vec3(0, 1, 0));
    Material glow{glm::vec4(0.f, 0.f, 0.f, 1.f)};
    glow.emission = glm::vec3(1.f);
    const glm::mat4 world = glm::scale(glm::rotate(glm::mat4(1.f), glm::radians(30.f), glm::vec3(0, 0, 1)),
                                       glm::vec3(2.f, 2.f, 0.1f));
    renderer_->beginFrame(s);
    renderer_->draw(box_, glow, world);
    renderer_->endFrame();
    return renderer_->readPixels();
  }

  // Pixels that are neither black nor white.
  static int inBetween(const std::vector<std::uint8_t>& px) {
    int count = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) count += px[i] > 24 && px[i] < 231;
    return count;
  }
};

TEST_F(MsaaTest, SamplesSwitchedWhileRunningSmoothTheEdgeOnlyWhileOn) {
  ASSERT_EQ(renderer_->msaaSamples(), 0) << "the fixture's window starts without multisampling";
  const std::vector<std::uint8_t> plain = tiltedSquare();
  EXPECT_EQ(inBetween(plain), 0);
  EXPECT_GT(at(plain, glm::ivec2(kWidth / 2, kHeight / 2)).r, 240) << "the square shows in the middle";

  renderer_->setMsaaSamples(4);
  ASSERT_EQ(renderer_->msaaSamples(), 4);
  const std::vector<std::uint8_t> smooth = tiltedSquare();
  // Four edges of some 40 pixels each, most of them cut through.
  EXPECT_GT(inBetween(smooth), 60);

  renderer_->setMsaaSamples(0);
  EXPECT_EQ(inBetween(tiltedSquare()), 0) << "back to none, the edge is hard again";
  renderer_->setMsaaSamples(2);
  EXPECT_GT(inBetween(tiltedSquare()), 30);
}

TEST_F(MsaaTest, TheSampleCountIsCappedByTheDriverAndNeverNegative) {
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  renderer_->setMsaaSamples(1000);
  EXPECT_EQ(renderer_->msaaSamples(), most);
  renderer_->setMsaaSamples(-3);
  EXPECT_EQ(renderer_->msaaSamples(), 0);
  EXPECT_EQ(inBetween(tiltedSquare()), 0);
}

}  // namespace
}  // namespace engine::test
