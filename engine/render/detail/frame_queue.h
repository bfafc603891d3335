#pragma once
// One frame's worth of queued work, and its sorting into instanced batches.
// Internal to the renderer; kept free of GL so batching can be checked alone.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <vector>

#include "engine/render/renderer.h"

namespace engine::render_detail {

/// A sphere that holds a mesh: in the mesh's own space, or placed in the world.
struct Sphere {
  glm::vec3 centre{0.f};
  /// Negative means unknown: never culled.
  float radius = -1.f;
};

/// Where a mesh-space sphere lands under a world matrix (radius grown by the largest axis scale).
Sphere placeSphere(const Sphere& local, const glm::mat4& world);

/// One queued mesh draw.
struct DrawItem {
  MeshHandle mesh{};
  Material material{};
  glm::mat4 world{1.f};
  /// The mesh's bounds in the world.
  Sphere bounds{};
};

/// Draws sharing mesh and material: instances [first, first + count) of FrameQueue::instances.
struct Batch {
  MeshHandle mesh{};
  Material material{};
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  bool transparent = false;
  /// Distance from the camera to the nearest instance's centre (m), once culled for the camera.
  float nearest = std::numeric_limits<float>::max();
  /// Every instance lies wholly beyond the shadow distance: drawn without looking shadows up.
  bool beyondShadows = false;
};

/// One drawParticles() call: particles [first, first + count) of FrameQueue::particles.
struct ParticleGroup {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  float size = 0.f;
  glm::vec4 color{1.f};
  bool operator==(const ParticleGroup&) const = default;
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
  std::vector<Sphere> instanceBounds;
  std::vector<Batch> batches;

  /// Empties the queue for a new frame, keeping the memory.
  void reset(const FrameSettings& frameSettings);
  /// Groups draws by mesh and material into batches and lays their world matrices out in batch order.
  void buildBatches();
  /// True when this frame would put exactly the same picture on screen as `other`: equal settings and
  /// size, and the same draws, particles and overlay in the same order.
  bool showsSameAs(const FrameQueue& other) const;
};

/// What one pass draws: the frame's batches cut down to the instances its view can see.
struct PassDraws {
  std::vector<glm::mat4> instances;
  std::vector<Batch> batches;

  /// Keeps, of the batches that `wanted` accepts, the instances whose bounds touch the view of
  /// viewProj (a perspective or orthographic clip matrix); batches left empty are dropped.
  /// Empties the lists, keeping the memory.
  void clear() {
    instances.clear();
    batches.clear();
  }

  template <typename Wanted>
  void cull(const FrameQueue& frame, const glm::mat4& viewProj, Wanted&& wanted) {
    cull(frame, viewProj, wanted, [](const Batch&, const Sphere&) { return true; });
  }

  /// As cull(), also leaving out the instances `keep` turns down (keep(batch, world bounds)).
  template <typename Wanted, typename Keep>
  void cull(const FrameQueue& frame, const glm::mat4& viewProj, Wanted&& wanted, Keep&& keep) {
    clear();
    const ViewPlanes planes(viewProj);
    for (const Batch& batch : frame.batches) {
      if (!wanted(batch)) continue;
      Batch kept = batch;
      kept.first = static_cast<std::uint32_t>(instances.size());
      kept.count = 0;
      for (std::uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
        if (!planes.touches(frame.instanceBounds[i]) || !keep(batch, frame.instanceBounds[i])) continue;
        instances.push_back(frame.instances[i]);
        kept.nearest =
            std::min(kept.nearest, distanceFrom(frame.instanceBounds[i], frame.settings.cameraPosition));
        ++kept.count;
      }
      if (kept.count > 0) batches.push_back(kept);
    }
  }

  /// As cull() for the camera's view, and each opaque batch's instances that lie wholly beyond
  /// `shadowDistance` in front of the camera (along the unit `forward`) go to a batch of their own
  /// marked beyondShadows, placed just after the rest of their batch. Infinity keeps batches whole.
  void cullForCamera(const FrameQueue& frame, const glm::mat4& viewProj, glm::vec3 forward,
                     float shadowDistance);

  /// Orders the kept draws for the camera: opaque ones front to back, each batch's instances too, so
  /// the depth test turns hidden pixels away before they are shaded; surfaces that cast no shadow
  /// (the ground, which everything stands on) after the rest; see-through ones back to front, so
  /// each blends over what lies behind it.
  void sortForCamera(glm::vec3 eye);

  /// How far a sphere's centre lies from a point (m); unknown bounds count as right there.
  static float distanceFrom(const Sphere& sphere, glm::vec3 point);

 private:
  std::vector<glm::mat4> sorted_;
  std::vector<glm::mat4> farScratch_;
  std::vector<std::uint32_t> order_;
  /// The six planes of a clip matrix's view, facing inwards.
  struct ViewPlanes {
    explicit ViewPlanes(const glm::mat4& viewProj);
    bool touches(const Sphere& sphere) const;
    glm::vec4 planes[6];
  };
};

}  // namespace engine::render_detail
