// Batching: equal mesh and material become one instanced batch whose matrices
// are the right ones, and see-through surfaces come after opaque ones.

#include "engine/render/detail/frame_queue.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::render_detail {
namespace {

glm::mat4 at(float x) { return glm::translate(glm::mat4(1.f), glm::vec3(x, 0.f, 0.f)); }

class FrameQueueTest : public ::testing::Test {
 protected:
  void queue(std::uint32_t mesh, const Material& material, float x) {
    frame_.draws.push_back({MeshHandle{mesh}, material, at(x)});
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

}  // namespace
}  // namespace engine::render_detail
