// The lit scene: sky, material colours, sunlight colour, shadows, emission,
// fog, textures that fail to load, screenshots, batching and bad input.

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/log/log_output.h"
#include "render_fixture.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Counts Error entries only, so a warning or note logged along the way cannot upset the tests that
// expect exactly one error.
int errorCount(const LogCapture& capture) {
  int count = 0;
  for (const LogEntry& entry : capture.entries()) count += entry.type == LogType::Error;
  return count;
}

// A scratch folder for files the tests write, removed afterwards.
class ScratchFolder {
 public:
  // The process id keeps test processes running side by side out of each other's files. Two of
  // these alive in one process would share a folder, and the first to go would delete the other's
  // files, so each test makes just one.
  ScratchFolder() : path_(fs::temp_directory_path() / ("render_test_" + std::to_string(getpid()))) {
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    // The error_code overload reports a failed removal here instead of throwing, which would end
    // the program if it escaped a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

class RendererTest : public RenderFixture {
 protected:
  // Centres of the front and top faces of the 1 m box that renderBox() draws around (0, 0.5, 0).
  // They hold for that box only; tests that place their own boxes work out their own points.
  const glm::vec3 boxFront_{0.f, 0.5f, 0.5f};
  const glm::vec3 boxTop_{0.f, 1.f, 0.f};
};

TEST_F(RendererTest, SkyGradientShowsAboveTheGroundAndTheBox) {
  // Eye and target share the height 1.5, so the view is level and the horizon falls on the middle
  // row, 60. The sample rows below rely on this.
  settings_ = lookFrom({0.f, 1.5f, 6.f}, {0.f, 1.5f, 0.f});
  settings_.fogEnabled = false;
  settings_.sunDisc = false;
  settings_.skyTop = {0.1f, 0.2f, 0.9f};
  settings_.skyHorizon = {0.95f, 0.9f, 0.7f};
  auto pixels = renderBox(Material{glm::vec4(0.9f, 0.1f, 0.1f, 1)});

  std::set<int> colours;
  // Pixels are four bytes each; the first three are packed into one int and the fourth is left
  // out, so only colour counts as a difference.
  for (std::size_t i = 0; i < pixels.size(); i += 4)
    colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
  EXPECT_GT(colours.size(), 50u) << "the picture is nearly flat";

  Pixel top = at(pixels, glm::ivec2(kWidth / 2, 0));
  // Row 58 lies just above the horizon, where the gradient should be close to skyHorizon, while
  // row 0 looks about 30 degrees up, where it should lean to skyTop.
  Pixel aboveHorizon = at(pixels, glm::ivec2(kWidth / 4, kHeight / 2 - 2));
  EXPECT_LT(distance(top, settings_.skyTop), distance(top, settings_.skyHorizon)) << top;
  EXPECT_LT(distance(aboveHorizon, settings_.skyHorizon), distance(aboveHorizon, settings_.skyTop))
      << aboveHorizon;
  Pixel ground = at(pixels, glm::ivec2(kWidth / 2, kHeight - 1));
  EXPECT_TRUE(ground.g > ground.r && ground.g > ground.b) << "ground " << ground;
  Pixel box = at(pixels, boxFront_);
  EXPECT_TRUE(box.r > 2 * box.g && box.r > 2 * box.b) << "box " << box;
}

TEST_F(RendererTest, BoxShowsItsMaterialColour) {
  struct Case {
    glm::vec4 color;
    int channel;
  };
  for (Case c : {Case{{0.9f, 0.05f, 0.05f, 1}, 0}, Case{{0.05f, 0.9f, 0.05f, 1}, 1},
                 Case{{0.05f, 0.05f, 0.9f, 1}, 2}}) {
    Pixel p = at(renderBox(Material{c.color}), boxFront_);
    int channels[3] = {p.r, p.g, p.b};
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << " pixel " << p);
    for (int other = 0; other < 3; ++other) {
      if (other != c.channel) {
        // The material's own channels stand 18 to 1, so a factor of 3 leaves room for tinted
        // light. The extra 20 makes a black pixel fail, since 0 > 3 * 0 + 20 is false.
        EXPECT_GT(channels[c.channel], 3 * channels[other] + 20);
      }
    }
  }
}

TEST_F(RendererTest, SunlightColourAndStrengthChangeTheLitFace) {
  const Material white{glm::vec4(0.8f, 0.8f, 0.8f, 1)};
  settings_.lightColor = {1.f, 1.f, 1.f};
  Pixel underWhite = at(renderBox(white), boxTop_);
  settings_.lightColor = {0.2f, 0.4f, 1.f};
  Pixel underBlue = at(renderBox(white), boxTop_);
  // The light colour stays blue here, but at zero strength it should add nothing, leaving the top
  // face with the ambient light alone.
  settings_.lightIntensity = 0.f;
  Pixel unlit = at(renderBox(white), boxTop_);

  // Blue minus red is compared with the same difference under white light, so a tint that is there
  // in both pictures cancels out.
  EXPECT_GT(underBlue.b - underBlue.r, underWhite.b - underWhite.r + 60)
      << underWhite << " then " << underBlue;
  EXPECT_LT(unlit.sum() + 150, underWhite.sum()) << "without sun the top should be much darker: " << unlit;
}

TEST_F(RendererTest, BoxShadowFallsAwayFromTheSun) {
  // Sun travelling along +X at 45 degrees: a box of side a throws its shadow over the ground from its
  // right face out to a further a. A box close by shades through the near cascade, one 30 m off
  // through the far one.
  settings_.lightDirection = {1.f, -1.f, 0.f};
  struct Case {
    const char* name;
    glm::vec3 centre;
    float side;
  };
  for (Case c : {Case{"near", {0.f, 0.5f, 0.f}, 1.f}, Case{"far", {0.f, 2.f, -25.f}, 4.f}}) {
    SCOPED_TRACE(c.name);
    // Ground points level with the box's front part, 0.3 of a side from its centre, so they stay
    // within the shadow's width. For the near box, shaded is (1, 0, 0.3), midway along a shadow
    // reaching from x = 0.5 to 1.5, and sunny is (-1, 0, 0.3) on the other side.
    const glm::vec3 front{0.f, 0.f, c.centre.z + c.side * 0.3f};
    const glm::vec3 shaded = front + glm::vec3(c.side, 0.f, 0.f), sunny = front - glm::vec3(c.side, 0.f, 0.f);
    const glm::vec3 top = c.centre + glm::vec3(0.f, c.side * 0.5f, 0.f);
    const Material grey{glm::vec4(0.7f, 0.7f, 0.7f, 1)};
    auto draw = [&] { renderer_->draw(box_, grey, boxAt(c.centre, glm::vec3(c.side))); };
    settings_.shadowsEnabled = true;
    auto withShadows = render(draw);
    settings_.shadowsEnabled = false;
    auto without = render(draw);

    // In whole numbers this asks for less than 70 percent of the sunny brightness: a shaded sum of
    // 300 needs a sunny one of at least 429.
    EXPECT_LT(at(withShadows, shaded).sum() * 10, at(withShadows, sunny).sum() * 7)
        << at(withShadows, shaded) << " should be darker than " << at(withShadows, sunny);
    // With shadows off the two points must match, which shows that the darkness above comes from
    // the shadow and not from where the points lie.
    EXPECT_NEAR(at(without, shaded).sum(), at(without, sunny).sum(), 20);
    // The box's own sunlit top must not shadow itself (acne).
    EXPECT_NEAR(at(withShadows, top).sum(), at(without, top).sum(), 12);
  }
}

// Sun, ambient light and sky are all turned off, so whatever still shows must come from the
// material's emission. The second box has none and serves as the control: it must stay nearly
// black although its colour is white.
TEST_F(RendererTest, EmissionGlowsWithNoLightAtAll) {
  settings_.lightIntensity = 0.f;
  settings_.ambientColor = glm::vec3(0.f);
  settings_.skyEnabled = false;
  const glm::vec3 glow{1.f, 0.8f, 0.3f};
  auto pixels = render([&] {
    renderer_->draw(box_, Material{glm::vec4(1.f), {}, glow}, boxAt({-1.f, 0.5f, 0.f}));
    renderer_->draw(box_, Material{glm::vec4(1.f)}, boxAt({1.f, 0.5f, 0.f}));
  });
  EXPECT_LT(distance(at(pixels, glm::vec3(-1.f, 0.5f, 0.5f)), glow), 6.f)
      << at(pixels, glm::vec3(-1.f, 0.5f, 0.5f));
  EXPECT_LT(at(pixels, glm::vec3(1.f, 0.5f, 0.5f)).sum(), 6);
}

TEST_F(RendererTest, GlintBrightensOnlyTheFaceThatMirrorsTheSunIntoTheEye) {
  // The sun stands behind the box, as high as the camera: its mirror image in the top face looks
  // straight at the eye, while the front face turns away from it.
  settings_.lightDirection = -glm::normalize(glm::vec3(0.f, 2.f, -6.f));
  settings_.shadowsEnabled = false;
  Material matte{glm::vec4(0.3f, 0.3f, 0.8f, 1)};
  Material glossy = matte;
  // From the top face's centre (0, 1, 0) the eye at (0, 3, 6) lies along (0, 2, 6). Mirrored about
  // the upward normal that becomes (0, 2, -6), exactly where the sun stands. Moving the camera in
  // the fixture breaks this match unless the light direction moves too.
  glossy.glint = 0.5f;
  auto plain = renderBox(matte);
  auto shiny = renderBox(glossy);
  EXPECT_GT(at(shiny, boxTop_).sum(), at(plain, boxTop_).sum() + 60)
      << at(plain, boxTop_) << " then " << at(shiny, boxTop_);
  // The front face's normal points along +Z and the sun lies towards -Z, so glint must add next to
  // nothing here.
  EXPECT_NEAR(at(shiny, boxFront_).sum(), at(plain, boxFront_).sum(), 6);
}

TEST_F(RendererTest, FogTurnsFarSurfacesToTheFogColour) {
  settings_.skyEnabled = false;
  settings_.fogColor = {0.9f, 0.4f, 0.8f};
  settings_.fogStart = 5.f;
  settings_.fogEnd = 40.f;
  // Centre of the near face of a 20 m box around z = -80. It is about 76 m from the eye, well past
  // fogEnd at 40, so the fog should cover it fully. It also sits some 28 degrees above the view's
  // centre line, close to the 30 degree limit, so a higher point would leave the picture.
  const glm::vec3 farFace{0.f, 10.f, -70.f};
  auto draws = [&] {
    renderer_->draw(box_, Material{glm::vec4(0.1f, 0.1f, 0.6f, 1)}, boxAt({0, 10, -80}, glm::vec3(20)));
  };
  settings_.fogEnabled = true;
  Pixel fogged = at(render(draws), farFace);
  settings_.fogEnabled = false;
  Pixel clear = at(render(draws), farFace);
  EXPECT_LT(distance(fogged, settings_.fogColor), 4.f) << fogged;
  EXPECT_GT(distance(clear, settings_.fogColor), 100.f) << clear;
}

TEST_F(RendererTest, UnreadablePicturesLogOnceAndDrawMagenta) {
  ScratchFolder folder;
  std::ofstream(folder.file("garbage.png")) << "this is not a picture";
  // A directory with a picture's name: the path exists, yet there is no file content to read.
  fs::create_directories(folder.file("folder.png"));
  for (const std::string& path :
       {folder.file("missing.png"), folder.file("garbage.png"), folder.file("folder.png"), std::string()}) {
    SCOPED_TRACE("path '" + path + "'");
    // Made anew for each path, so the expected single error belongs to that path's load. The empty
    // path must still be named, as ''.
    LogCapture capture;
    TextureHandle texture = renderer_->loadTexture(path);
    EXPECT_EQ(texture, renderer_->placeholderTexture());
    EXPECT_EQ(errorCount(capture), 1);
    EXPECT_TRUE(capture.contains("'" + path + "'"));
    // A white material leaves the texture's colour unchanged but for the lighting, so the
    // placeholder itself is what gets checked.
    Pixel p = at(renderBox(Material{glm::vec4(1.f), texture}), boxFront_);
    EXPECT_TRUE(p.r > 100 && p.b > 100 && p.g < 20) << "not magenta: " << p;
  }
}

TEST_F(RendererTest, ReadablePictureLoadsAndShows) {
  ScratchFolder folder;
  const std::uint8_t green[4 * 4 * 3] = {0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0,
                                         0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0,
                                         0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0};
  // The last argument is the row stride in bytes: 4 pixels of 3 channels make 12. The function
  // returns 0 on failure.
  ASSERT_NE(stbi_write_png(folder.file("green.png").c_str(), 4, 4, 3, green, 12), 0);
  LogCapture capture;
  TextureHandle texture = renderer_->loadTexture(folder.file("green.png"));
  EXPECT_EQ(errorCount(capture), 0);
  EXPECT_NE(texture, renderer_->placeholderTexture());
  EXPECT_EQ(renderer_->textureSize(texture), glm::ivec2(4, 4));
  Pixel p = at(renderBox(Material{glm::vec4(1.f), texture}), boxFront_);
  EXPECT_TRUE(p.g > 60 && p.r < 15 && p.b < 15) << p;
}

TEST_F(RendererTest, ScreenshotRendersTheLastFrameLarger) {
  ScratchFolder folder;
  const std::string path = folder.file("shot.png");
  auto pixels = renderBox(Material{glm::vec4(0.9f, 0.1f, 0.1f, 1)});
  ASSERT_TRUE(renderer_->saveScreenshot(path, 2));

  int width = 0, height = 0, channels = 0;
  // Asking for 4 channels gives the RGBA layout that at() steps through, whatever the file holds;
  // `channels` receives the file's own count.
  stbi_uc* shot = stbi_load(path.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(shot, nullptr) << stbi_failure_reason();
  // Copied into a vector because at() takes one, and freed before the size checks, since a failing
  // ASSERT returns from the test at once. Widening first keeps the size from being multiplied as
  // int.
  std::vector<std::uint8_t> big(shot, shot + static_cast<std::ptrdiff_t>(width) * height * 4);
  stbi_image_free(shot);
  ASSERT_EQ(width, 2 * kWidth);
  ASSERT_EQ(height, 2 * kHeight);
  // Same picture, twice the size: sky at the top, the red box where it was, rows the right way up.
  Pixel small = at(pixels, glm::ivec2(5, 0)), large = at(big, glm::ivec2(10, 1), width);
  // Pixel (5, 0) covers columns 10 and 11 and rows 0 and 1 of the doubled picture, so (10, 1)
  // shows the same patch of sky. An upside-down file would have ground here.
  EXPECT_NEAR(large.r, small.r, 8);
  EXPECT_NEAR(large.g, small.g, 8);
  EXPECT_NEAR(large.b, small.b, 8);
  // The width must be passed: rows are 320 pixels long here, and the default of 160 would land on
  // the wrong one.
  Pixel box = at(big, toPixel(boxFront_) * 2, width);
  EXPECT_TRUE(box.r > 2 * box.g && box.r > 2 * box.b) << box;
  // The window's own picture is left alone.
  EXPECT_EQ(renderer_->readPixels(), pixels);
}

TEST_F(RendererTest, ScreenshotRefusesBadRequestsWithOneError) {
  ScratchFolder folder;
  {
    LogCapture capture;
    EXPECT_FALSE(renderer_->saveScreenshot(folder.file("early.png"))) << "no frame has been rendered yet";
    EXPECT_EQ(errorCount(capture), 1);
  }
  // Must come after the block above, which needs a renderer that has not drawn yet. From here on
  // there is a frame to save, so only the multiplier or the path can be at fault.
  renderBox(Material{});
  struct Case {
    std::string path;
    int multiplier;
  };
  for (const Case& c : {Case{folder.file("zero.png"), 0}, Case{folder.file("nine.png"), 9},
                        Case{folder.file("no/such/folder/shot.png"), 1}}) {
    SCOPED_TRACE(c.path);
    LogCapture capture;
    EXPECT_FALSE(renderer_->saveScreenshot(c.path, c.multiplier));
    EXPECT_EQ(errorCount(capture), 1);
    EXPECT_FALSE(fs::exists(c.path));
  }
}

TEST_F(RendererTest, HundredEqualDrawsTakeAFewCallsAndEachLandsInPlace) {
  // The eye is 0.1 off the vertical because looking straight down would run parallel to lookAt's
  // up vector, and their cross product would be zero.
  settings_ = lookFrom({0.f, 30.f, 0.1f}, {0.f, 0.f, 0.f});
  settings_.fogEnabled = false;
  // Ten by ten boxes 2 m apart, leaving 1 m gaps: index 0 stands at (-9, 0.5, -9), 45 at (1, 0.5,
  // -1) and 99 at (9, 0.5, 9).
  auto grid = [](int i) { return glm::vec3(float(i % 10) * 2.f - 9.f, 0.5f, float(i / 10) * 2.f - 9.f); };
  const Material red{glm::vec4(0.9f, 0.1f, 0.1f, 1)};
  // The frame is opened by hand, not through render(), because the ground drawn there would add
  // calls of its own to the count.
  renderer_->beginFrame(settings_);
  for (int i = 0; i < 100; ++i) renderer_->draw(box_, red, boxAt(grid(i)));
  renderer_->endFrame();
  // The two shadow cascades, the lit pass, the sky and the sun.
  EXPECT_LE(renderer_->drawCallsLastFrame(), 5);
  auto pixels = renderer_->readPixels();
  for (int i : {0, 9, 45, 90, 99}) {
    Pixel p = at(pixels, grid(i) + glm::vec3(0.f, 0.5f, 0.f));
    EXPECT_TRUE(p.r > 2 * p.g && p.r > 2 * p.b) << "box " << i << " is not where it was drawn: " << p;
  }

  renderer_->beginFrame(settings_);
  // Every box its own colour: blue rising with the index, so each batch can be told apart.
  auto shade = [](int i) { return glm::vec4(0.05f, 0.05f, 0.1f + 0.009f * float(i), 1); };
  for (int i = 0; i < 100; ++i) renderer_->draw(box_, Material{shade(i)}, boxAt(grid(i)));
  renderer_->endFrame();
  // A hundred shadow calls and a hundred lit ones make 200; the other cascade, the sky and the sun
  // can only add to that, hence a lower bound.
  EXPECT_GE(renderer_->drawCallsLastFrame(), 200) << "each material needs its own shadow and lit call";
  pixels = renderer_->readPixels();
  int previousBlue = -1;
  // These indices have blue values of 0.1, 0.37, 0.64 and 0.991, far enough apart to stay in order
  // after lighting.
  for (int i : {0, 30, 60, 99}) {
    Pixel p = at(pixels, grid(i) + glm::vec3(0.f, 0.5f, 0.f));
    EXPECT_GT(p.b, previousBlue) << "box " << i << " shows another batch's colour: " << p;
    previousBlue = p.b;
  }
}

TEST_F(RendererTest, ParticlesAreRoundAndHideBehindSurfaces) {
  settings_.skyEnabled = false;
  // Without light or sky the box and the ground are black, so any bright pixel has to come from a
  // particle.
  settings_.lightIntensity = 0.f;
  settings_.ambientColor = glm::vec3(0.f);
  const glm::vec3 inFront{-1.5f, 1.5f, 1.f}, behindBox{0.f, 0.5f, -1.f};
  const glm::vec3 flakes[] = {inFront, behindBox};
  auto pixels = render([&] {
    renderer_->draw(box_, Material{glm::vec4(1.f)}, boxAt({0.f, 0.5f, 0.f}));
    renderer_->drawParticles(flakes, 1.f, glm::vec4(1.f));
  });
  EXPECT_GT(at(pixels, inFront).sum(), 700) << at(pixels, inFront);
  // The line from the eye at (0, 3, 6) to this flake sinks below the box's top at z = 0.4, inside
  // the box, so the black surface must cover it.
  EXPECT_LT(at(pixels, behindBox).sum(), 30) << "a particle behind the box shows through";
  // The corner of the particle's square lies outside its disc.
  glm::vec3 right{settings_.view[0][0], settings_.view[1][0], settings_.view[2][0]};
  // The rows of the view matrix's rotation are the camera's axes in world space. GLM indexes by
  // column first, so row 1, the up axis, is read as [0][1], [1][1], [2][1].
  glm::vec3 up{settings_.view[0][1], settings_.view[1][1], settings_.view[2][1]};
  // An offset of 0.45 both ways stays inside the square's half side of 0.5 but lies about 0.64
  // from the centre, beyond the disc's radius of 0.5.
  EXPECT_LT(at(pixels, inFront + (right + up) * 0.45f).sum(), 30);
}

TEST_F(RendererTest, BadMeshesAndDrawsAreRefusedWithOneError) {
  MeshData triangle;
  triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}};
  triangle.indices = {0, 1, 2};
  struct Case {
    const char* name;
    MeshData data;
  };
  std::vector<Case> cases = {{"empty", MeshData{}},
                             {"index past the end", triangle},
                             {"short normals", triangle},
                             {"long uvs", triangle},
                             {"partial triangle", triangle}};
  // Each case after the empty one starts as the valid triangle and gets a single fault, matched to
  // its name by position in the list: index 3 with three vertices, one normal for three, four uvs
  // for three, and two indices left over.
  cases[1].data.indices[2] = 3;
  cases[2].data.normals = {{0, 1, 0}};
  cases[3].data.uvs.assign(4, glm::vec2(0.f));
  cases[4].data.indices.pop_back();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    EXPECT_FALSE(renderer_->createMesh(c.data));
    EXPECT_EQ(errorCount(capture), 1);
  }

  MeshHandle doomed = renderer_->createMesh(makeBox());
  renderer_->destroyMesh(doomed);
  LogCapture capture;
  // Each frame makes three faulty draws: a made-up handle, a destroyed mesh and a NaN colour. All
  // six together may log one error, and the valid box drawn in between must log none.
  for (int frame = 0; frame < 2; ++frame) {
    renderBox(Material{});
    renderer_->beginFrame(settings_);
    renderer_->draw(MeshHandle{4242}, Material{}, glm::mat4(1.f));
    renderer_->draw(doomed, Material{}, glm::mat4(1.f));
    renderer_->draw(box_, Material{glm::vec4(std::nanf(""))}, glm::mat4(1.f));
    renderer_->endFrame();
  }
  EXPECT_EQ(errorCount(capture), 1) << "a broken draw repeats every frame; it is reported once";
}

TEST_F(RendererTest, MeshWithoutNormalsGetsThemFromItsTriangles) {
  // A triangle facing up, counter-clockwise seen from above, with no normals given.
  MeshData triangle;
  // The edges (4, 0, 0) and (2, 0, -4) have the cross product (0, 16, 0), so this order faces up;
  // swapping two corners would turn the normal down. The height of 0.01 keeps it clear of the
  // ground plane. The indices are left empty as well.
  triangle.positions = {{-2, 0.01f, 2}, {2, 0.01f, 2}, {0, 0.01f, -2}};
  MeshHandle mesh = renderer_->createMesh(triangle);
  ASSERT_TRUE(mesh);
  const Material red{glm::vec4(0.9f, 0.1f, 0.1f, 1)};
  Pixel computed = at(render([&] { renderer_->draw(mesh, red, glm::mat4(1.f)); }), glm::vec3(0.f, 0.f, 1.f));
  // The reference draws nothing but the ground, in the same red, so the plane's own normals light
  // the same spot.
  Pixel reference = at(render([] {}, red), glm::vec3(0.f, 0.f, 1.f));
  EXPECT_NEAR(computed.r, reference.r, 4) << computed << " vs the plane's " << reference;
}

}  // namespace
}  // namespace engine::test
