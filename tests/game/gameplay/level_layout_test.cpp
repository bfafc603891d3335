// The goals of every level of the real gameplay scene, as a driver meets them: each checkpoint arch
// stands square to the way through it (the leg that leads in and the one that leads on), so a
// tractor taking a bend meets it face-on; and each parking zone has glowing edges on all four
// sides that lie outside a parked tractor, so the zone reads at night and with the tractor on it.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// A parked tractor, wheels included: half its width and half its length, m.
constexpr float kTractorHalfWidth = 1.2f;
constexpr float kTractorHalfLength = 2.1f;
// Farthest an arch may be turned from a leg through it and still be met face-on, degrees.
constexpr float kFaceOn = 60.f;

const Json& scene() {
  static const Json s = [] {
    std::ifstream in(std::string(TRACTOR_CONTENT_DIR) + "/scenes/GamePlay.json");
    return Json::parse(in, nullptr, false);
  }();
  return s;
}

const Json& children(const Json& o) {
  static const Json kNone = Json::array();
  const auto it = o.find("children");
  return it != o.end() && it->is_array() ? *it : kNone;
}

const Json* child(const Json& o, const std::string& name) {
  for (const Json& c : children(o))
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

std::vector<Json> levels() {
  for (const Json& o : scene()["objects"])
    if (o.value("name", "") == "Levels") {
      std::vector<Json> out;
      for (const Json& l : o["children"])
        if (l.value("name", "").rfind("Level ", 0) == 0) out.push_back(l);
      return out;
    }
  return {};
}

glm::vec2 flatPosition(const Json& o) {
  const Json& p = o["transform"]["position"];
  return {p[0].get<float>(), p[2].get<float>()};
}

// Where an object faces on the ground: our forward is -z, turned by its yaw.
glm::vec2 facing(const Json& o) {
  const float yaw = glm::radians(o["transform"].value("rotation", Json::array({0, 0, 0}))[1].get<float>());
  return {-std::sin(yaw), -std::cos(yaw)};
}

// Degrees between a line the arch faces along (either way through it) and a leg of the way.
float offLine(glm::vec2 face, glm::vec2 leg) {
  return glm::degrees(std::acos(std::min(1.f, std::fabs(glm::dot(face, glm::normalize(leg))))));
}

bool hasComponent(const Json& o, const std::string& type) {
  for (const Json& c : o.value("components", Json::array()))
    if (c.value("type", "") == type) return true;
  return false;
}

void findZones(const Json& o, std::vector<Json>& out) {
  if (hasComponent(o, "ParkingHandler")) out.push_back(o);
  for (const Json& c : children(o)) findZones(c, out);
}

TEST(LevelLayout, EveryCheckpointArchIsMetFaceOnFromTheLegsThroughIt) {
  const std::vector<Json> all = levels();
  ASSERT_GE(all.size(), 10u);
  int arches = 0;
  for (const Json& level : all) {
    const Json* checkpoints = child(level, "Checkpoints");
    const Json* start = child(level, "Start");
    if (!checkpoints || !start) continue;
    std::vector<Json> chain = (*checkpoints)["children"].get<std::vector<Json>>();
    glm::vec2 before = flatPosition(*start);
    for (std::size_t i = 0; i < chain.size(); ++i, ++arches) {
      SCOPED_TRACE(level.value("name", "") + " / " + chain[i].value("name", ""));
      const glm::vec2 at = flatPosition(chain[i]);
      EXPECT_LE(offLine(facing(chain[i]), at - before), kFaceOn) << "met side-on coming in";
      if (i + 1 < chain.size()) {
        EXPECT_LE(offLine(facing(chain[i]), flatPosition(chain[i + 1]) - at), kFaceOn)
            << "met side-on going on";
      }
      before = at;
    }
  }
  EXPECT_GT(arches, 5);
}

TEST(LevelLayout, EveryParkingZoneHasLitEdgesOutsideAParkedTractor) {
  std::vector<Json> zones;
  for (const Json& level : levels()) findZones(level, zones);
  ASSERT_GE(zones.size(), 5u);
  for (const Json& zone : zones) {
    SCOPED_TRACE(zone.value("name", ""));
    glm::vec2 size(0.f);
    for (const Json& c : zone["components"])
      if (c.value("type", "") == "BoxCollider") size = {c["size"][0].get<float>(), c["size"][2].get<float>()};
    ASSERT_GT(size.x * size.y, 0.f);
    // The tractor parks along the zone's long side.
    const bool longAlongZ = size.y >= size.x;
    int edges = 0;
    for (const Json& c : children(zone)) {
      if (c.value("name", "").rfind("Edge ", 0) != 0) continue;
      ++edges;
      SCOPED_TRACE(c.value("name", ""));
      float glow = 0.f;
      for (const Json& m : c.value("components", Json::array()))
        if (m.value("type", "") == "MeshRenderer" && m.contains("emission"))
          for (const Json& e : m["emission"]) glow = std::max(glow, e.get<float>());
      EXPECT_GE(glow, 0.8f) << "an edge that does not light itself is lost at night";
      const glm::vec2 at = flatPosition(c);
      const Json& scale = c["transform"]["scale"];
      const glm::vec2 extent(scale[0].get<float>(), scale[2].get<float>());
      // The edge's inner side, on the axis it crosses, against the tractor's half size on that axis.
      const bool acrossX = extent.x < extent.y;
      const float inner = (acrossX ? std::fabs(at.x) - extent.x / 2 : std::fabs(at.y) - extent.y / 2);
      const bool tractorsWidth = acrossX == longAlongZ;
      EXPECT_GE(inner, tractorsWidth ? kTractorHalfWidth : kTractorHalfLength)
          << "hidden under a parked tractor";
      // And it runs along the zone's whole side.
      EXPECT_GE(acrossX ? extent.y : extent.x, 0.9f * (acrossX ? size.y : size.x));
    }
    EXPECT_EQ(edges, 4);
  }
}

}  // namespace
