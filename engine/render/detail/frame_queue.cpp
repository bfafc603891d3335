#include "engine/render/detail/frame_queue.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace engine::render_detail {
namespace {

bool isTransparent(const Material& material) { return material.color.a < 1.f; }

// Orders draws so equal mesh and material sit side by side, opaque before see-through.
auto sortKey(const DrawItem& d) {
  const Material& m = d.material;
  return std::tuple(isTransparent(m), d.mesh.id, m.texture.id, m.color.r, m.color.g, m.color.b, m.color.a,
                    m.emission.r, m.emission.g, m.emission.b, m.uvScale.x, m.uvScale.y, m.glint, m.castShadows);
}

}  // namespace

void FrameQueue::reset(const FrameSettings& frameSettings) {
  settings = frameSettings;
  draws.clear();
  particles.clear();
  particleGroups.clear();
  overlay.clear();
  order.clear();
  instances.clear();
  batches.clear();
}

void FrameQueue::buildBatches() {
  order.resize(draws.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [this](std::uint32_t a, std::uint32_t b) { return sortKey(draws[a]) < sortKey(draws[b]); });
  instances.clear();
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
  }
}

}  // namespace engine::render_detail
