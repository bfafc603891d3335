/*
 * Turns a frame's queued draws into instanced batches, then cuts and orders those batches for one
 * view. FrameQueue is filled after reset(), and buildBatches() must run before any culling,
 * because PassDraws reads the batches and the parallel lists instances and instanceBounds. Culling
 * copies the surviving matrices into the pass's own list, so several passes can share one frame. A
 * batch is only a range into such a list, so each step has to keep its instances contiguous.
 * sortForCamera() comes last and works on the culled copy alone.
 */
#include "engine/render/detail/frame_queue.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <limits>
#include <numeric>
#include <tuple>

namespace engine::render_detail {
namespace {

bool isTransparent(const Material& material) { return material.color.a < 1.f; }

// Orders draws so equal mesh and material sit side by side, opaque before see-through.
auto sortKey(const DrawItem& d) {
  const Material& m = d.material;
  // False sorts before true, which puts opaque draws first. A field that material equality
  // compares but this key lacks would only scatter equal draws over more batches, not merge
  // different ones.
  return std::tuple(isTransparent(m), d.mesh.id, m.texture.id, m.color.r, m.color.g, m.color.b, m.color.a,
                    m.emission.r, m.emission.g, m.emission.b, m.uvScale.x, m.uvScale.y, m.glint,
                    m.castShadows);
}

}  // namespace

Sphere placeSphere(const Sphere& local, const glm::mat4& world) {
  // Returned unscaled, because a zero scale would turn -1 into -0, which no longer tests as
  // unknown.
  if (local.radius < 0.f) return local;
  // The columns' lengths are the axis scales: with scales 1, 2 and 3, a radius of 0.5 becomes 1.5.
  float scale = std::max(
      {glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))});
  return {glm::vec3(world * glm::vec4(local.centre, 1.f)), local.radius * scale};
}

PassDraws::ViewPlanes::ViewPlanes(const glm::mat4& m) {
  // Rows of the clip matrix: a point is inside when -w <= x, y, z <= w.
  glm::vec4 row[4];
  // glm indexes by column first, so a row is gathered across the four columns.
  for (int r = 0; r < 4; ++r) row[r] = {m[0][r], m[1][r], m[2][r], m[3][r]};
  for (int axis = 0; axis < 3; ++axis) {
    // -w <= x becomes dot(row3 + row0, p) >= 0, and x <= w becomes dot(row3 - row0, p) >= 0.
    planes[2 * axis] = row[3] + row[axis];
    planes[2 * axis + 1] = row[3] - row[axis];
  }
  for (glm::vec4& plane : planes) {
    // A unit normal makes the plane equation a distance that can be compared with a radius; a
    // plane without a normal is left undivided.
    float length = glm::length(glm::vec3(plane));
    if (length > 0.f) plane /= length;
  }
}

bool PassDraws::ViewPlanes::touches(const Sphere& sphere) const {
  if (sphere.radius < 0.f) return true;
  for (const glm::vec4& plane : planes) {
    // Rejects only a sphere wholly behind one plane, so one near a corner may pass though it is
    // out of view.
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
  // Sorts indices, so draws keeps the queued order that showsSameAs() compares.
  std::sort(order.begin(), order.end(),
            [this](std::uint32_t a, std::uint32_t b) { return sortKey(draws[a]) < sortKey(draws[b]); });
  instances.clear();
  instanceBounds.clear();
  batches.clear();
  for (std::uint32_t index : order) {
    const DrawItem& item = draws[index];
    // Comparing with the last batch is enough because equal draws are adjacent: meshes 1, 2, 1 of
    // one material give order 0, 2, 1 and batches of two and one.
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

bool FrameQueue::showsSameAs(const FrameQueue& other) const {
  // The draws are compared item by item, not by their bounds: those follow from mesh and matrix.
  auto sameDraw = [](const DrawItem& a, const DrawItem& b) {
    return a.mesh == b.mesh && a.material == b.material && a.world == b.world;
  };
  return size == other.size && settings == other.settings && overlay == other.overlay &&
         particleGroups == other.particleGroups && particles == other.particles &&
         std::equal(draws.begin(), draws.end(), other.draws.begin(), other.draws.end(), sameDraw);
}

void PassDraws::cullForCamera(const FrameQueue& frame, const glm::mat4& viewProj, glm::vec3 forward,
                              float shadowDistance) {
  clear();
  const glm::vec3 eye = frame.settings.cameraPosition;
  const ViewPlanes planes(viewProj);
  // Unknown bounds could reach anywhere, so they stay shadowed.
  auto beyond = [&](const Sphere& s) {
    // Depth is measured along forward: a radius of 2 centred 50 ahead ends at 48, beyond a shadow
    // distance of 45.
    return s.radius >= 0.f && glm::dot(s.centre - eye, forward) - s.radius > shadowDistance;
  };
  for (const Batch& batch : frame.batches) {
    Batch near = batch, far = batch;
    near.first = static_cast<std::uint32_t>(instances.size());
    near.count = far.count = 0;
    far.beyondShadows = true;
    // Far matrices wait here while near ones go straight into instances, so both ranges stay
    // contiguous: three near ones from 10 put far.first at 13.
    farScratch_.clear();
    for (std::uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
      const Sphere& bounds = frame.instanceBounds[i];
      if (!planes.touches(bounds)) continue;
      const bool isFar = !batch.transparent && beyond(bounds);
      Batch& into = isFar ? far : near;
      into.nearest = std::min(into.nearest, distanceFrom(bounds, eye));
      ++into.count;
      (isFar ? farScratch_ : instances).push_back(frame.instances[i]);
    }
    if (near.count > 0) batches.push_back(near);
    if (far.count > 0) {
      far.first = static_cast<std::uint32_t>(instances.size());
      instances.insert(instances.end(), farScratch_.begin(), farScratch_.end());
      batches.push_back(far);
    }
  }
}

float PassDraws::distanceFrom(const Sphere& sphere, glm::vec3 point) {
  return sphere.radius < 0.f ? 0.f : glm::distance(sphere.centre, point);
}

// Needs the batches in instance order, as culling leaves them, because sorted_ is filled by
// walking them. Run it once per cull: the last sort reorders the batches but not their ranges.
void PassDraws::sortForCamera(glm::vec3 eye) {
  // Instances within each batch, nearest first, through a scratch copy of the matrices.
  sorted_.clear();
  for (Batch& batch : batches) {
    order_.resize(batch.count);
    std::iota(order_.begin(), order_.end(), batch.first);
    auto distance = [&](std::uint32_t i) { return glm::distance(glm::vec3(instances[i][3]), eye); };
    if (batch.transparent) {
      std::sort(order_.begin(), order_.end(), [&](auto a, auto b) { return distance(a) > distance(b); });
    } else {
      std::sort(order_.begin(), order_.end(), [&](auto a, auto b) { return distance(a) < distance(b); });
    }
    for (std::uint32_t i : order_) sorted_.push_back(instances[i]);
  }
  instances.swap(sorted_);
  // Batch positions in the instance list stay as they are; only the order of drawing changes.
  std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
    // Unknown bounds give a nearest of 0, so such a batch leads its opaque group or ends the
    // see-through ones.
    if (a.transparent != b.transparent) return !a.transparent;
    if (a.transparent) return a.nearest > b.nearest;
    if (a.material.castShadows != b.material.castShadows) return a.material.castShadows;
    return a.nearest < b.nearest;
  });
}

}  // namespace engine::render_detail
