/*
 * Splits label source into runs of one colour in a single forward scan, looking at the text
 * between a '<' and the next '>'. A stack of open colours decides how the text between tags is
 * coloured, and RunBuilder joins neighbours whose colours are equal. Plain text stays pending
 * until a colour tag is accepted, so rejected markup simply remains part of it. Colour values are
 * looked up on their own, by name or by hex code, so a bad value makes its tag plain text.
 */
#include "engine/ui/rich_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "engine/content/codec.h"

namespace engine {
namespace {

struct NamedColor {
  const char* name;
  glm::vec4 color;
};

// The web's values for these names, so content authors get what they expect.
constexpr std::array<NamedColor, 7> kNamedColors = {{
    {"red", {1.f, 0.f, 0.f, 1.f}},
    {"green", {0.f, 128.f / 255.f, 0.f, 1.f}},
    {"blue", {0.f, 0.f, 1.f, 1.f}},
    {"purple", {128.f / 255.f, 0.f, 128.f / 255.f, 1.f}},
    {"yellow", {1.f, 1.f, 0.f, 1.f}},
    {"white", {1.f, 1.f, 1.f, 1.f}},
    {"black", {0.f, 0.f, 0.f, 1.f}},
}};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Strips one pair of matching quotes: <color="red"> reads like <color=red>.
std::string_view unquote(std::string_view v) {
  // A lone quote is both front and back of its string; the length check keeps it from counting as
  // a pair.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

class RunBuilder {
 public:
  explicit RunBuilder(std::vector<TextRun>& out) : out_(out) {}

  void append(std::string_view text, const glm::vec4& color) {
    if (text.empty()) return;
    // Colours are compared, not tags: "a<color=red></color>b" appends "a", nothing, then "b" in
    // the same colour, which gives the single run "ab".
    if (out_.empty() || out_.back().color != color) out_.push_back({std::string(), color});
    out_.back().text.append(text);
  }

 private:
  std::vector<TextRun>& out_;
};

}  // namespace

std::optional<glm::vec4> richTextColor(std::string_view value) {
  value = unquote(value);
  if (!value.empty() && value.front() == '#') {
    glm::vec4 c{1.f};
    if (readHexColour(std::string(value), c)) return c;
    return std::nullopt;
  }
  for (const NamedColor& n : kNamedColors)
    if (equalsIgnoreCase(value, n.name)) return n.color;
  return std::nullopt;
}

std::vector<TextRun> parseRichText(std::string_view source, const glm::vec4& baseColor) {
  std::vector<TextRun> runs;
  RunBuilder builder(runs);
  // Colours of the open tags, innermost last; the base colour lies beneath them all.
  std::vector<glm::vec4> open;
  auto current = [&] { return open.empty() ? baseColor : open.back(); };

  std::size_t plainStart = 0;
  std::size_t i = 0;
  while (i < source.size()) {
    std::size_t lt = source.find('<', i);
    if (lt == std::string_view::npos) break;
    std::size_t gt = source.find('>', lt + 1);
    if (gt == std::string_view::npos) break;
    std::string_view tag = source.substr(lt + 1, gt - lt - 1);

    bool consumed = false;
    std::optional<glm::vec4> pushed;
    if (equalsIgnoreCase(tag, "/color")) {
      // With nothing open the tag is refused here, which also keeps pop_back off an empty stack.
      consumed = !open.empty();
    } else if (startsWithIgnoreCase(tag, "color=")) {
      pushed = richTextColor(tag.substr(6));
      consumed = pushed.has_value();
    }
    if (!consumed) {
      // Not a tag we know: the '<' is plain text; look for a tag after it.
      i = lt + 1;
      // plainStart stays where it was. In "a<b <color=red>c" the first candidate is "b
      // <color=red"; it is refused, the next '<' starts the real tag, and "a<b " is still pending.
      continue;
    }
    builder.append(source.substr(plainStart, lt - plainStart), current());
    // The factor is the label's alpha, not the enclosing tag's, so nesting does not fade twice:
    // under a base alpha of 0.5, a tag alpha of 0.5 gives 0.25 at any depth.
    if (pushed)
      open.push_back(glm::vec4(glm::vec3(*pushed), pushed->a * baseColor.a));
    else
      open.pop_back();
    i = plainStart = gt + 1;
  }
  // Takes whatever follows the last accepted tag, in the colour still open if its closing tag
  // never came.
  builder.append(source.substr(plainStart), current());
  return runs;
}

}  // namespace engine
