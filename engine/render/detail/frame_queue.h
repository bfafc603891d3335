#pragma once
// One frame's worth of queued work, and its sorting into instanced batches.
// Internal to the renderer; kept free of GL so batching can be checked alone.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/render/renderer.h"

namespace engine::render_detail {

/// One queued mesh draw.
struct DrawItem {
  MeshHandle mesh{};
  Material material{};
  glm::mat4 world{1.f};
};

/// Draws sharing mesh and material: instances [first, first + count) of FrameQueue::instances.
struct Batch {
  MeshHandle mesh{};
  Material material{};
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  bool transparent = false;
};

/// One drawParticles() call: particles [first, first + count) of FrameQueue::particles.
struct ParticleGroup {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  float size = 0.f;
  glm::vec4 color{1.f};
};

/// Everything queued between beginFrame() and endFrame().
struct FrameQueue {
  FrameSettings settings{};
  /// Drawable size the frame was rendered at (pixels).
  glm::ivec2 size{0};
  std::vector<DrawItem> draws;
  std::vector<glm::vec3> particles;
  std::vector<ParticleGroup> particleGroups;
  std::vector<OverlayQuad> overlay;

  // Built by buildBatches(): opaque batches first, then see-through ones.
  std::vector<std::uint32_t> order;
  std::vector<glm::mat4> instances;
  std::vector<Batch> batches;

  /// Empties the queue for a new frame, keeping the memory.
  void reset(const FrameSettings& frameSettings);
  /// Groups draws by mesh and material into batches and lays their world matrices out in batch order.
  void buildBatches();
};

}  // namespace engine::render_detail
