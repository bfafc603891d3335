// A frame that shows exactly what the last one showed is left undrawn when the renderer is asked to
// skip still frames, and any change to what is queued, to the resources a frame reads or to the window
// draws it again.

#include <functional>

#include "render_fixture.h"

namespace engine::test {
namespace {

// Draws the same small scene repeatedly through a renderer that may skip unchanged frames, and
// checks after each frame whether it was really drawn. The scene lives in fixture members that
// frame() reads afresh on every call, so a test changes what is shown by editing a member, or the
// state of the renderer or window, between two calls. The parameterised cases need two identical
// frames first, one drawn and one skipped, so that the third frame's result can be put down to the
// change alone. The remaining tests compare a skipped frame's pixels with the drawn one and cover
// a renderer made without the option.
class StillFrameTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // The renderer from the base SetUp is released before another is created on the same window,
    // since the option is passed at creation.
    renderer_.reset();
    RendererOptions options;
    options.skipStillFrames = true;
    std::string error;
    renderer_ = Renderer::create(*window_, &error, options);
    ASSERT_NE(renderer_, nullptr) << error;
    // Made once here and not in frame(): making a mesh counts as a change, so doing it per frame
    // would keep any frame from being skipped.
    box_ = renderer_->createMesh(makeBox());
    ground_ = renderer_->createMesh(makePlane());
  }

  // The frame the cases start from: a box on the ground, a few snowflakes and one overlay quad.
  std::vector<std::uint8_t> frame() {
    return render([&] {
      renderer_->draw(box_, Material{boxColor_}, boxAt(boxCentre_));
      renderer_->drawParticles(flakes_, 0.2f, glm::vec4(1.f));
      renderer_->drawOverlay(quads_);
    });
  }

  glm::vec4 boxColor_{0.8f, 0.2f, 0.1f, 1.f};
  glm::vec3 boxCentre_{0.f, 0.5f, 0.f};
  std::vector<glm::vec3> flakes_{{1.f, 1.f, 1.f}, {-1.f, 2.f, 0.f}};
  std::vector<OverlayQuad> quads_{{{10.f, 10.f}, {40.f, 30.f}}};
};

// Declared ahead because StillCase names it in its callback while the class itself takes StillCase
// as its parameter.
class StillFrameCases;

struct StillCase {
  const char* name;
  // Runs between the second and third frame; `drawn` is what the third must then report.
  std::function<void(StillFrameCases&, Renderer&, Window&)> change;
  bool drawn;
};

// The using-declarations make protected fixture members public, because the callbacks in the table
// are lambdas outside the class and could not reach them otherwise.
class StillFrameCases : public StillFrameTest, public ::testing::WithParamInterface<StillCase> {
 public:
  using StillFrameTest::boxCentre_;
  using StillFrameTest::boxColor_;
  using StillFrameTest::flakes_;
  using StillFrameTest::lookFrom;
  using StillFrameTest::quads_;
  using StillFrameTest::settings_;
};

TEST_P(StillFrameCases, DrawsAgainOnlyWhenSomethingChanged) {
  frame();
  ASSERT_TRUE(renderer_->frameDrawn()) << "the first frame is always drawn";
  frame();
  ASSERT_FALSE(renderer_->frameDrawn()) << "the same frame again is left as it is";
  GetParam().change(*this, *renderer_, *window_);
  frame();
  EXPECT_EQ(renderer_->frameDrawn(), GetParam().drawn) << GetParam().name;
  // A skipped frame must also count zero draw calls, not keep the count of the last drawn one.
  EXPECT_EQ(renderer_->drawCallsLastFrame() > 0, GetParam().drawn) << GetParam().name;
}

using Fixture = StillFrameCases;
INSTANTIATE_TEST_SUITE_P(
    Changes, StillFrameCases,
    ::testing::Values(
        StillCase{"nothing", [](Fixture&, Renderer&, Window&) {}, false},
        StillCase{"the box moves a millimetre",
                  [](Fixture& f, Renderer&, Window&) { f.boxCentre_.x += 1e-3f; }, true},
        StillCase{"the box's colour", [](Fixture& f, Renderer&, Window&) { f.boxColor_.g += 0.01f; }, true},
        StillCase{"the camera turns",
                  [](Fixture& f, Renderer&, Window&) {
                    f.settings_ = f.lookFrom({0.1f, 3.f, 6.f}, {0, 0.5f, 0});
                  },
                  true},
        StillCase{"the fog", [](Fixture& f, Renderer&, Window&) { f.settings_.fogEnabled = true; }, true},
        StillCase{"a snowflake falls", [](Fixture& f, Renderer&, Window&) { f.flakes_[1].y -= 0.01f; }, true},
        StillCase{"an overlay quad's tint",
                  [](Fixture& f, Renderer&, Window&) { f.quads_[0].color.a = 0.5f; }, true},
        StillCase{"a second overlay quad",
                  [](Fixture& f, Renderer&, Window&) {
                    f.quads_.push_back({{0.f, 0.f}, {5.f, 5.f}});
                  },
                  true},
        StillCase{"a texture is uploaded",
                  [](Fixture&, Renderer& r, Window&) {
                    // No draw uses this texture, yet the upload alone must cause a redraw.
                    const std::uint8_t texel[4] = {1, 2, 3, 4};
                    r.createTexture(1, 1, 4, texel);
                  },
                  true},
        StillCase{"a mesh is made", [](Fixture&, Renderer& r, Window&) { r.createMesh(makeSphere()); }, true},
        StillCase{"the render scale", [](Fixture&, Renderer& r, Window&) { r.setRenderScale(0.5f); }, true},
        StillCase{"the same render scale again",
                  [](Fixture&, Renderer& r, Window&) { r.setRenderScale(0.f); }, false},
        StillCase{"the shadow map's size", [](Fixture&, Renderer& r, Window&) { r.setShadowMapSize(512); },
                  true},
        StillCase{"the window's size", [](Fixture&, Renderer&, Window& w) { w.setWindowedSize(200, 100); },
                  true},
        StillCase{"a draw outside the renderer", [](Fixture&, Renderer& r, Window&) { r.redrawThisFrame(); },
                  true}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, and names must stay unique
      // after the replacement: "the box's colour" becomes "the_box_s_colour".
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST_F(StillFrameTest, ALeftFrameKeepsItsPictureAndItsScreenshot) {
  const std::vector<std::uint8_t> drawn = frame();
  ASSERT_TRUE(renderer_->frameDrawn());
  // Nothing presented in between, so the back buffer still holds the drawn frame.
  const std::vector<std::uint8_t> left = frame();
  ASSERT_FALSE(renderer_->frameDrawn());
  EXPECT_TRUE(left == drawn);
  EXPECT_EQ(renderer_->frameSize(), glm::ivec2(kWidth, kHeight));
  EXPECT_GT(at(left, boxCentre_ + glm::vec3(0.f, 0.f, 0.5f)).r, 100) << "the box is still there";
}

// Callers that read the back buffer after every frame (most tests) find every frame drawn.
TEST_F(RenderFixture, WithoutTheOptionEveryFrameIsDrawn) {
  // The second pass is the telling one, as it repeats the first frame unchanged.
  for (int i = 0; i < 2; ++i) {
    renderBox(Material{});
    EXPECT_TRUE(renderer_->frameDrawn()) << "frame " << i;
    EXPECT_GT(renderer_->drawCallsLastFrame(), 0) << "frame " << i;
  }
}

}  // namespace
}  // namespace engine::test
