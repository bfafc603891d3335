#include "engine/render/detail/frame_queue.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <numeric>
#include <tuple>

namespace engine::render_detail {
namespace {

bool isTransparent(const Material& material) { return material.color.a < 1.f; }

// Orders draws so equal mesh and material sit side by side, opaque before see-through.
auto sortKey(const DrawItem& d) {
  const Material& m = d.material;
  return std::tuple(isTransparent(m), d.mesh.id, m.texture.id, m.color.r, m.color.g, m.color.b, m.color.a,
                    m.emission.r, m.emission.g, m.emission.b, m.uvScale.x, m.uvScale.y, m.glint,
                    m.castShadows);
}

}  // namespace

Sphere placeSphere(const Sphere& local, const glm::mat4& world) {
  if (local.radius < 0.f) return local;
  float scale = std::max(
      {glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))});
  return {glm::vec3(world * glm::vec4(local.centre, 1.f)), local.radius * scale};
}

PassDraws::ViewPlanes::ViewPlanes(const glm::mat4& m) {
  // Rows of the clip matrix: a point is inside when -w <= x, y, z <= w.
  glm::vec4 row[4];
  for (int r = 0; r < 4; ++r) row[r] = {m[0][r], m[1][r], m[2][r], m[3][r]};
  for (int axis = 0; axis < 3; ++axis) {
    planes[2 * axis] = row[3] + row[axis];
    planes[2 * axis + 1] = row[3] - row[axis];
  }
  for (glm::vec4& plane : planes) {
    float length = glm::length(glm::vec3(plane));
    if (length > 0.f) plane /= length;
  }
}

bool PassDraws::ViewPlanes::touches(const Sphere& sphere) const {
  if (sphere.radius < 0.f) return true;
  for (const glm::vec4& plane : planes) {
    if (glm::dot(glm::vec3(plane), sphere.centre) + plane.w < -sphere.radius) return false;
  }
  return true;
}

void FrameQueue::reset(const FrameSettings& frameSettings) {
  settings = frameSettings;
  draws.clear();
  particles.clear();
  particleGroups.clear();
  overlay.clear();
  order.clear();
  instances.clear();
  instanceBounds.clear();
  batches.clear();
}

void FrameQueue::buildBatches() {
  order.resize(draws.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [this](std::uint32_t a, std::uint32_t b) { return sortKey(draws[a]) < sortKey(draws[b]); });
  instances.clear();
  instanceBounds.clear();
  batches.clear();
  for (std::uint32_t index : order) {
    const DrawItem& item = draws[index];
    bool joins =
        !batches.empty() && batches.back().mesh == item.mesh && batches.back().material == item.material;
    if (!joins) {
      batches.push_back({item.mesh, item.material, static_cast<std::uint32_t>(instances.size()), 0,
                         isTransparent(item.material)});
    }
    ++batches.back().count;
    instances.push_back(item.world);
    instanceBounds.push_back(item.bounds);
  }
}

}  // namespace engine::render_detail
