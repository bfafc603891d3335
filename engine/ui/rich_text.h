#pragma once
// Rich-text colour tags in UI labels: "<color=red>Level</color> 3" draws
// "Level" in red and " 3" in the label's own colour. Colours are a name
// (green, blue, red, purple, yellow, white, black) or "#RRGGBB" / "#RRGGBBAA".
// Tags nest: a closing tag brings back the colour outside it. Anything that
// is not a well-formed colour tag, and a closing tag with nothing open, is
// shown as written.

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A stretch of label text drawn in one colour.
struct TextRun {
  std::string text;
  glm::vec4 color{1.f};
  bool operator==(const TextRun&) const = default;
};

/// The colour a tag value names ("red", "#FF000080"; case ignored), or none.
std::optional<glm::vec4> richTextColor(std::string_view value);

/// Splits `source` into runs of one colour each; text outside tags takes `baseColor`.
/// A tag's alpha is multiplied by the base alpha, so fading a label fades its coloured words too.
/// Adjacent text of equal colour forms one run; empty runs are left out.
std::vector<TextRun> parseRichText(std::string_view source, const glm::vec4& baseColor);

}  // namespace engine
