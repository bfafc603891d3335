// Batching: equal mesh and material become one instanced batch whose matrices
// are the right ones, and see-through surfaces come after opaque ones. Culling:
// a pass keeps only the instances its view can see.

#include "engine/render/detail/frame_queue.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace engine::render_detail {
namespace {

glm::mat4 at(float x) { return glm::translate(glm::mat4(1.f), glm::vec3(x, 0.f, 0.f)); }

class FrameQueueTest : public ::testing::Test {
 protected:
  void queue(std::uint32_t mesh, const Material& material, float x, float radius = 0.5f) {
    frame_.draws.push_back({MeshHandle{mesh}, material, at(x), placeSphere({glm::vec3(0.f), radius}, at(x))});
  }
  FrameQueue frame_;
  const Material red_{glm::vec4(1, 0, 0, 1)};
  const Material green_{glm::vec4(0, 1, 0, 1)};
  const Material glass_{glm::vec4(1, 1, 1, 0.4f)};
};

TEST_F(FrameQueueTest, HundredEqualDrawsBecomeOneBatch) {
  for (int i = 0; i < 100; ++i) queue(1, red_, static_cast<float>(i));
  frame_.buildBatches();
  ASSERT_EQ(frame_.batches.size(), 1u);
  EXPECT_EQ(frame_.batches[0].count, 100u);
  EXPECT_EQ(frame_.instances.size(), 100u);
}

TEST_F(FrameQueueTest, InterleavedDrawsGroupWithTheirOwnMatrices) {
  // Red at even x, green at odd x, on two meshes, queued all mixed up.
  for (int i = 0; i < 12; ++i)
    queue(1 + static_cast<std::uint32_t>(i % 3 == 0), i % 2 ? green_ : red_, float(i));
  frame_.buildBatches();
  ASSERT_EQ(frame_.batches.size(), 4u);
  std::uint32_t total = 0;
  for (const Batch& batch : frame_.batches) {
    total += batch.count;
    for (std::uint32_t k = batch.first; k < batch.first + batch.count; ++k) {
      int x = static_cast<int>(frame_.instances[k][3][0]);
      EXPECT_EQ(batch.material == green_, x % 2 == 1) << "instance at x=" << x << " is in the wrong batch";
      EXPECT_EQ(batch.mesh.id, x % 3 == 0 ? 2u : 1u);
    }
  }
  EXPECT_EQ(total, 12u);
}

TEST_F(FrameQueueTest, SeeThroughBatchesComeLast) {
  queue(1, glass_, 0.f);
  queue(2, red_, 1.f);
  queue(3, glass_, 2.f);
  queue(4, green_, 3.f);
  frame_.buildBatches();
  ASSERT_EQ(frame_.batches.size(), 4u);
  EXPECT_FALSE(frame_.batches[0].transparent);
  EXPECT_FALSE(frame_.batches[1].transparent);
  EXPECT_TRUE(frame_.batches[2].transparent);
  EXPECT_TRUE(frame_.batches[3].transparent);
}

TEST_F(FrameQueueTest, MaterialsDifferingOnlyInEmissionTilingOrGlintStayApart) {
  Material lamp = red_;
  lamp.emission = glm::vec3(1.f);
  Material tiled = red_;
  tiled.uvScale = glm::vec2(8.f);
  Material glossy = red_;
  glossy.glint = 0.12f;
  queue(1, red_, 0.f);
  queue(1, lamp, 1.f);
  queue(1, tiled, 2.f);
  queue(1, glossy, 3.f);
  queue(1, red_, 4.f);
  queue(1, glossy, 5.f);
  frame_.buildBatches();
  EXPECT_EQ(frame_.batches.size(), 4u);
}

TEST_F(FrameQueueTest, PassesKeepOnlyTheInstancesTheirViewTouches) {
  // A camera at x = 0 looking down -x sees what lies at negative x, out to 50 m.
  const glm::mat4 view = glm::lookAt(glm::vec3(0.f), glm::vec3(-1.f, 0.f, 0.f), glm::vec3(0.f, 1.f, 0.f));
  struct Case {
    const char* name;
    glm::mat4 viewProj;
  };
  const Case cases[] = {
      {"perspective", glm::perspective(glm::radians(60.f), 1.f, 0.1f, 50.f) * view},
      {"orthographic", glm::ortho(-10.f, 10.f, -10.f, 10.f, 0.1f, 50.f) * view},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.reset({});
    queue(1, red_, -5.f);    // in view
    queue(1, red_, 5.f);     // behind the camera
    queue(1, red_, -20.f);   // in view
    queue(1, red_, -49.8f);  // straddles the far plane
    queue(1, red_, -60.f);   // past it
    queue(2, green_, 8.f);   // all of its batch is behind
    queue(1, red_, 0.3f);    // its sphere reaches in front of the near plane
    frame_.draws.push_back({MeshHandle{3}, red_, at(100.f), Sphere{}});  // unknown bounds: always kept
    frame_.buildBatches();
    PassDraws pass;
    pass.cull(frame_, c.viewProj, [](const Batch&) { return true; });
    ASSERT_EQ(pass.batches.size(), 2u) << "the all-behind batch must vanish";
    EXPECT_EQ(pass.batches[0].mesh.id, 1u);
    EXPECT_EQ(pass.batches[0].first, 0u);
    ASSERT_EQ(pass.batches[0].count, 4u);
    std::vector<float> kept;
    for (std::uint32_t i = 0; i < 4; ++i) kept.push_back(glm::column(pass.instances[i], 3).x);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<float>{-49.8f, -20.f, -5.f, 0.3f}));
    EXPECT_EQ(pass.batches[1].mesh.id, 3u);
    EXPECT_EQ(pass.batches[1].first, 4u);
    EXPECT_EQ(pass.instances.size(), 5u);
    // Each batch's instances still follow it in the pass's own list.
    pass.cull(frame_, c.viewProj, [](const Batch& b) { return b.mesh.id == 3; });
    ASSERT_EQ(pass.batches.size(), 1u);
    EXPECT_EQ(pass.batches[0].first, 0u);
    EXPECT_EQ(pass.instances.size(), 1u);
  }
}

// Looking shadows up is left to the surfaces that may have one: an opaque instance whose sphere lies
// wholly past the shadow distance in front of the camera goes to a batch of its own, drawn without.
TEST_F(FrameQueueTest, CameraPassSetsApartWhatLiesWhollyBeyondTheShadowDistance) {
  // A camera at x = 0 looking down -x; shadows reach 30 m.
  const glm::mat4 view = glm::lookAt(glm::vec3(0.f), glm::vec3(-1.f, 0.f, 0.f), glm::vec3(0.f, 1.f, 0.f));
  const glm::mat4 viewProj = glm::perspective(glm::radians(60.f), 1.f, 0.1f, 200.f) * view;
  const glm::vec3 forward{-1.f, 0.f, 0.f};
  struct Case {
    const char* name;
    float x;
    float radius;
    const Material* material;
    bool beyond;
  };
  const Case cases[] = {
      {"near", -10.f, 0.5f, &red_, false},
      {"just past the distance", -31.f, 0.5f, &red_, true},
      {"its sphere reaches back within it", -31.f, 2.f, &red_, false},
      {"far off", -150.f, 0.5f, &red_, true},
      {"see-through stays whole for its back-to-front order", -150.f, 0.5f, &glass_, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.reset({});
    queue(1, *c.material, -5.f);
    queue(1, *c.material, c.x, c.radius);
    frame_.draws.push_back({MeshHandle{1}, *c.material, at(-190.f), Sphere{}});  // unknown bounds: shadowed
    frame_.buildBatches();
    PassDraws pass;
    pass.cullForCamera(frame_, viewProj, forward, 30.f);
    ASSERT_EQ(pass.batches.size(), c.beyond ? 2u : 1u);
    EXPECT_FALSE(pass.batches[0].beyondShadows);
    EXPECT_EQ(pass.batches[0].count, c.beyond ? 2u : 3u);
    if (c.beyond) {
      EXPECT_TRUE(pass.batches[1].beyondShadows);
      ASSERT_EQ(pass.batches[1].count, 1u);
      EXPECT_EQ(pass.instances[pass.batches[1].first][3].x, c.x) << "the far batch holds its own instance";
    }
    EXPECT_EQ(pass.instances.size(), 3u);
    // With no shadow distance the batch stays whole.
    pass.cullForCamera(frame_, viewProj, forward, std::numeric_limits<float>::infinity());
    ASSERT_EQ(pass.batches.size(), 1u);
    EXPECT_EQ(pass.batches[0].count, 3u);
  }
}

TEST(SphereTest, PlacingGrowsTheRadiusByTheLargestScale) {
  glm::mat4 world =
      glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(1.f, 2.f, 3.f)), glm::vec3(2.f, 5.f, 1.f));
  Sphere placed = placeSphere({glm::vec3(0.f, 1.f, 0.f), 1.5f}, world);
  EXPECT_EQ(placed.centre, glm::vec3(1.f, 7.f, 3.f));
  EXPECT_FLOAT_EQ(placed.radius, 7.5f);
  EXPECT_LT(placeSphere(Sphere{}, world).radius, 0.f) << "unknown bounds stay unknown";
}

}  // namespace
}  // namespace engine::render_detail
