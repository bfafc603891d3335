// What the render system does for speed, on a small scene built from content text and drawn on the
// real offscreen window: simpler round meshes when they are small on screen, and one warm-up per
// scene that covers every kind of surface, shown or not yet.

#include <gtest/gtest.h>

#include "engine/render/scene_render.h"
#include "tests/engine/render/rendered_scene.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct SceneDetail : render_test::RenderedScene {
  SceneDetail() : RenderedScene(kWidth, kHeight, "detail.json") {}

  // A camera at the origin looking down -z, and the sun.
  static std::string cameraAndSun() {
    return R"({"name": "Camera", "components": [{"type": "Camera", "fieldOfView": 60}]},
              {"name": "Sun", "transform": {"rotation": [50, 30, 0]},
               "components": [{"type": "DirectionalLight"}]})";
  }

  static std::string meshAt(const std::string& name, const std::string& mesh, float z, float scale,
                            const std::string& extra = "", bool active = true) {
    return R"(, {"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "transform": {"position": [0, 0, )" + std::to_string(z) + R"(], "scale": [)" +
           std::to_string(scale) + "," + std::to_string(scale) + "," + std::to_string(scale) +
           R"(]}, "components": [{"type": "MeshRenderer", "mesh": ")" + mesh + R"(", "color": "#C02020")" +
           extra + "}]}";
  }
};

// On this 120-pixel-high view a 4 m mesh spans 40 pixels at about 10 m.
struct DetailCase {
  const char* name;
  std::string mesh;
  float distance;
  bool simpler;
};

const DetailCase kDetailCases[] = {
    {"cone close by", "cone", 5.f, false},    {"cone just inside", "cone", 9.f, false},
    {"cone far off", "cone", 20.f, true},     {"cylinder far off", "cylinder", 60.f, true},
    {"sphere far off", "sphere", 60.f, true}, {"box far off (no simpler form)", "box", 60.f, false},
};

TEST_F(SceneDetail, RoundMeshesSmallOnScreenDrawTheirSimplerForm) {
  for (const DetailCase& c : kDetailCases) {
    SCOPED_TRACE(c.name);
    restart();
    load(cameraAndSun() + meshAt("Thing", c.mesh, -c.distance, 4.f));
    rt->tick(0.02f);
    EXPECT_EQ(system->meshesDrawn(), 1);
    EXPECT_EQ(system->lowDetailDrawn(), c.simpler ? 1 : 0);
    // Either form shows the mesh's colour in the middle of the view.
    std::vector<std::uint8_t> px = renderer->readPixels();
    const std::uint8_t* middle = &px[(static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2) * 4];
    EXPECT_GT(middle[0], 2 * middle[1]) << "red " << int(middle[0]) << " green " << int(middle[1]);
  }
}

TEST_F(SceneDetail, WarmUpCoversEveryKindOfSurfaceOnceIncludingHiddenOnes) {
  load(cameraAndSun() + meshAt("Matte", "box", -5.f, 1.f) + meshAt("Matte twin", "box", -6.f, 1.f) +
       meshAt("Paint", "cone", -7.f, 1.f, R"(, "glint": 0.2)") +
       meshAt("Hidden glass", "box", -8.f, 1.f, R"(, "color": "#FFFFFF80")", false) +
       meshAt("Ground", "plane", -2.f, 10.f, R"(, "castShadows": false)"));
  rt->tick(0.02f);
  EXPECT_EQ(system->warmedMaterials(), 0) << "the first frame draws what it shows and warms nothing";
  rt->tick(0.02f);
  // Matte, highlighted, see-through (though switched off) and shadowless: four kinds.
  EXPECT_EQ(system->warmedMaterials(), 4);
  EXPECT_EQ(system->meshesDrawn(), 4) << "the hidden one is warmed, not drawn";
}

}  // namespace
