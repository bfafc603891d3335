#pragma once
// A JSON-aware mutator for the content harnesses. Byte flips alone rarely get past the parser;
// this one parses the input and changes its structure the way a hostile content folder would:
// flipped types, huge and out-of-range numbers, long strings, deleted or duplicated members,
// children made from templates (including the file's own), and truncation. Inputs that do not
// parse go to libFuzzer's own byte mutations. Include it in exactly one file per harness.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace fuzz {

using Json = nlohmann::ordered_json;

// Numbers text can hold but the game's types cannot; written as raw tokens after dumping.
inline const char* const kHugeNumbers[] = {
    "1e400",  "-1e400", "18446744073709551615", "-9223372036854775809", "2147483648", "-2147483649", "3.5e38",
    "1e-400", "-0"};
inline const char* const kTemplateNames[] = {"Barn", "Car", "Car_1", "Fuzz", "../settings/Sky Day", ""};
inline const char* const kComponentTypes[] = {
    "MeshRenderer", "VehicleController", "Text",   "Image",     "Button",
    "AudioSource",  "RenderSettings",    "Camera", "RigidBody", "Timer"};

class JsonMutator {
 public:
  explicit JsonMutator(unsigned seed) : random_(seed) {}

  std::string mutate(Json j) {
    const int rounds = 1 + pick(3);
    std::string rawToken;
    for (int r = 0; r < rounds; ++r) {
      // Gathered again each round: a change may free the nodes below the one it replaced.
      std::vector<Json*> nodes;
      collect(j, nodes);
      change(*nodes[pick(static_cast<int>(nodes.size()))], rawToken);
    }
    std::string text = j.dump();
    // A raw token stands where the marker string was put.
    if (!rawToken.empty()) {
      const std::string marker = "\"@@raw@@\"";
      if (std::size_t at = text.find(marker); at != std::string::npos)
        text.replace(at, marker.size(), rawToken);
    }
    if (pick(20) == 0 && !text.empty()) text.resize(pick(static_cast<int>(text.size())));
    return text;
  }

 private:
  int pick(int n) { return n <= 0 ? 0 : static_cast<int>(random_() % static_cast<unsigned>(n)); }

  static void collect(Json& j, std::vector<Json*>& out) {
    out.push_back(&j);
    if (j.is_object() || j.is_array())
      for (auto& child : j) collect(child, out);
  }

  void change(Json& node, std::string& rawToken) {
    switch (pick(10)) {
      case 0:
        node = nullptr;
        break;
      case 1:
        node = pick(2) == 0;
        break;
      case 2:
        node = "@@raw@@";
        rawToken = kHugeNumbers[pick(static_cast<int>(std::size(kHugeNumbers)))];
        break;
      case 3:
        node = std::string(static_cast<std::size_t>(1) << (4 + pick(14)), 'x');
        break;
      case 4:
        node = Json::array({node, node});
        break;
      case 5:
        if (node.is_object() && !node.empty())
          node.erase(node.begin());
        else
          node = Json::object();
        break;
      case 6:
        // Children made from a template, twice: the shape that doubles with every level.
        node = Json::object({{"name", "Twin"},
                             {"children", Json::array({{{"template", kTemplateNames[pick(6)]}},
                                                       {{"template", kTemplateNames[pick(6)]}}})}});
        break;
      case 7:
        node = Json::object({{"name", "C"},
                             {"components", Json::array({{{"type", kComponentTypes[pick(10)]},
                                                          {"mesh", "teapot"},
                                                          {"clip", "nope"},
                                                          {"engineForce", -5},
                                                          {"wheels", "Nowhere/At/All"}}})}});
        break;
      case 8:
        node = pick(1000) - 500;
        break;
      default:
        if (node.is_string())
          node = node.get<std::string>() + "/..";
        else
          node = 1e300;
        break;
    }
  }

  std::mt19937 random_;
};

}  // namespace fuzz

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  fuzz::Json j = fuzz::Json::parse(data, data + size, nullptr, false);
  if (j.is_discarded() || seed % 4 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  fuzz::JsonMutator mutator(seed);
  const std::string text = mutator.mutate(std::move(j));
  if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, text.data(), text.size());
  return text.size();
}
