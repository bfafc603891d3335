#pragma once
// Sets label text into a rectangle: breaks lines at spaces (or inside a word
// too long for a line), places the lines by the label's alignment, and turns
// glyphs into overlay quads cut from the font's atlas.

#include <span>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/ui/font.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/widgets.h"

namespace engine {

/// What one layout produced: the number of lines, the box around the glyphs drawn, the set text's size
/// (the widest line; the lines' height from the first ascent to the last descent) and the characters
/// the font could not show.
struct TextBlock {
  int lines = 0;
  UiRect bounds;
  glm::vec2 size{0.f};
  int missing = 0;

  /// True if the text needs more room than `rect` gives (a pixel of slack).
  bool overflows(const UiRect& rect) const;
};

/// Lays text out; keeps its scratch buffers between calls, so steady labels allocate nothing.
class TextLayouter {
 public:
  /// Appends the glyph quads of `runs` set at `size` pixels per em into `rect` (screen pixels, y down).
  /// Wrapping breaks lines at the rectangle's width; lines that overflow its height still draw.
  TextBlock layout(Font& font, std::span<const TextRun> runs, float size, const UiRect& rect,
                   TextAlignment alignment, bool wrap, std::vector<OverlayQuad>& out);
  /// The size text would need at `size` in `rect`, without making quads.
  TextBlock measure(const Font& font, std::span<const TextRun> runs, float size, const UiRect& rect,
                    bool wrap);

 private:
  struct Glyph {
    char32_t codepoint = 0;
    int index = -1;  // in the font's atlases
    int run = 0;
    float advance = 0.f;
  };
  struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last glyph
    float width = 0.f;    // without trailing spaces
  };
  // Returns the number of characters the font lacks.
  int collectGlyphs(const Font& font, std::span<const TextRun> runs, float size);
  void breakLines(float maxWidth, bool wrap);
  float widthOf(std::size_t begin, std::size_t end) const;

  std::vector<Glyph> glyphs_;
  std::vector<Line> lines_;
};

}  // namespace engine
