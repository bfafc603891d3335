// Every label of every screen, dialog and the driving HUD reads at 4.5:1 or
// better against what lies behind it: the images it sits on,
// composited over white and over black where they let the 3D view through.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ui/rich_text.h"

namespace {

using nlohmann::json;

// The least contrast text needs against its background (WCAG AA for body text).
constexpr float kLeastContrast = 4.5f;

glm::vec4 hexColor(const json& j) {
  if (!j.is_string()) return glm::vec4(1.f);
  const std::string s = j.get<std::string>();
  const auto byte = [&](std::size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.f; };
  return {byte(1), byte(3), byte(5), s.size() >= 9 ? byte(7) : 1.f};
}

float luminance(glm::vec3 c) {
  const auto linear = [](float v) {
    return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrast(glm::vec3 a, glm::vec3 b) {
  const float la = luminance(a);
  const float lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

const json* component(const json& object, const std::string& type) {
  if (!object.contains("components")) return nullptr;
  for (const json& c : object["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

// A panel stretched over its parent, or inset from its edges by a frame of a few units (a button's face
// inside its backing), lies behind the siblings drawn after it.
bool coversParent(const json& object) {
  if (!object.contains("rect")) return false;
  constexpr double kWidestFrame = 40.0;  // UI units of inset, both sides together
  const json& r = object["rect"];
  const json size = r.value("size", json::array({0, 0}));
  const auto framed = [&](std::size_t i) { return size[i] <= 0.0 && size[i] >= -kWidestFrame; };
  return r.value("anchorMin", json::array({0.5, 0.5})) == json::array({0, 0}) &&
         r.value("anchorMax", json::array({0.5, 0.5})) == json::array({1, 1}) && framed(0) && framed(1);
}

// A label's colours as drawn: each run's text colour and what lies behind it, over each base.
struct Label {
  std::string path;
  std::vector<std::pair<glm::vec3, glm::vec3>> pairs;  // (text, background)

  float worst() const {
    float w = 1e9f;
    for (const auto& [text, background] : pairs) w = std::min(w, contrast(text, background));
    return w;
  }
  // A see-through panel drawn over the label (a locked button's veil) tints text and background alike.
  void veil(glm::vec4 c) {
    for (auto& [text, background] : pairs) {
      text = glm::mix(text, glm::vec3(c), c.a);
      background = glm::mix(background, glm::vec3(c), c.a);
    }
  }
};

// Walks the tree; `behind` holds the colour under the current object for each base (white, black).
void collect(const json& object, const std::string& path, std::array<glm::vec3, 2> behind,
             std::vector<Label>& out) {
  const std::string here = path.empty() ? object.value("name", "") : path + "/" + object.value("name", "");
  if (const json* image = component(object, "Image")) {
    const glm::vec4 c = hexColor(image->value("color", json()));
    for (glm::vec3& b : behind) b = glm::mix(b, glm::vec3(c), c.a);
  }
  if (const json* text = component(object, "Text")) {
    Label label{here, {}};
    const glm::vec4 base = hexColor(text->value("color", json()));
    // A label the game fills in later (the objective line) is judged by its own colour.
    std::vector<engine::TextRun> runs = engine::parseRichText(text->value("text", ""), base);
    if (runs.empty()) runs.push_back({"", base});
    for (const engine::TextRun& run : runs)
      for (const glm::vec3& b : behind)
        label.pairs.emplace_back(glm::mix(b, glm::vec3(run.color), run.color.a), b);
    out.push_back(label);
  }
  if (!object.contains("children")) return;
  const std::size_t first = out.size();
  for (const json& child : object["children"]) {
    const std::size_t before = out.size();
    collect(child, here, behind, out);
    // A panel that fills its parent lies behind every sibling drawn after it (a screen's background). One
    // without labels of its own lies over those drawn before it, shown or not: a veil the game turns on (a
    // locked level's shade), whose labels still have to read. A dialog's backdrop carries the dialog, which
    // the player reads instead of what it covers.
    if (coversParent(child))
      if (const json* image = component(child, "Image")) {
        const glm::vec4 c = hexColor(image->value("color", json()));
        for (glm::vec3& b : behind) b = glm::mix(b, glm::vec3(c), c.a);
        // An opaque one is a fade's curtain, which hides rather than shades.
        if (out.size() == before && c.a < 1.f)
          for (std::size_t i = first; i < before; ++i) out[i].veil(c);
      }
  }
}

json load(const std::string& relative) {
  std::ifstream in(std::string(TRACTOR_CONTENT_DIR) + "/" + relative);
  return json::parse(in);
}

// The object at `path` among `objects` ("Canvas/Pause Screen").
const json* find(const json& objects, const std::string& path) {
  const std::size_t slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (const json& o : objects) {
    if (o.value("name", "") != head) continue;
    if (slash == std::string::npos) return &o;
    return o.contains("children") ? find(o["children"], path.substr(slash + 1)) : nullptr;
  }
  return nullptr;
}

struct Screen {
  const char* name;
  const char* file;
  const char* subtree;     // empty: every object of the file
  std::size_t labels = 3;  // at least this many labels, so a renamed file or subtree is not checked empty
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

class Contrast : public ::testing::TestWithParam<Screen> {};

TEST_P(Contrast, EveryLabelReadsAtFourAndAHalfToOne) {
  const json file = load(GetParam().file);
  std::vector<Label> labels;
  const std::array<glm::vec3, 2> view{glm::vec3(1.f), glm::vec3(0.f)};
  if (file.contains("object")) {
    collect(file["object"], "", view, labels);
  } else if (std::string(GetParam().subtree).empty()) {
    for (const json& o : file["objects"]) collect(o, "", view, labels);
  } else {
    const json* root = find(file["objects"], GetParam().subtree);
    ASSERT_NE(root, nullptr) << GetParam().subtree;
    collect(*root, "", view, labels);
  }
  ASSERT_GE(labels.size(), GetParam().labels) << "the screen has its labels";
  for (const Label& l : labels) EXPECT_GE(l.worst(), kLeastContrast) << l.path;
}

INSTANTIATE_TEST_SUITE_P(Screens, Contrast,
                         ::testing::Values(Screen{"PauseScreen", "scenes/GamePlay.json",
                                                  "Canvas/Pause Screen"},
                                           Screen{"ResultScreen", "scenes/GameComplete.json", ""},
                                           Screen{"ExitDialog", "templates/Exit Dialog.json", ""},
                                           Screen{"RatingDialog", "templates/Rate Us Dialog.json", ""},
                                           Screen{"Options", "templates/Options Panel.json", ""},
                                           Screen{"MainMenu", "scenes/MainMenu.json", ""},
                                           Screen{"Garage", "scenes/Garage.json", ""},
                                           Screen{"LevelSelection", "scenes/LevelSelection.json", ""},
                                           Screen{"Loading", "scenes/Loading.json", "", 1},
                                           Screen{"StartupLoading", "scenes/StartupLoading.json", ""},
                                           Screen{"GamePlay", "scenes/GamePlay.json", ""},
                                           Screen{"NoInternet", "templates/No Internet Panel.json", "", 2}),
                         [](const ::testing::TestParamInfo<Screen>& i) { return std::string(i.param.name); });

TEST(ContrastMeasure, KnownPairs) {
  EXPECT_NEAR(contrast(glm::vec3(1.f), glm::vec3(0.f)), 21.f, 0.01f);
  EXPECT_NEAR(contrast(glm::vec3(0.5f), glm::vec3(0.5f)), 1.f, 0.001f);
  // Green on a dark translucent panel, as the old result titles were: well under the bar.
  EXPECT_LT(contrast(glm::vec3(0.f, 0.5f, 0.f), glm::vec3(0.1f)), kLeastContrast);
}

}  // namespace
