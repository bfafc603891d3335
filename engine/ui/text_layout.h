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

/// What one layout produced: the number of lines and the box around the glyphs drawn.
struct TextBlock {
  int lines = 0;
  UiRect bounds;
};

/// Lays text out; keeps its scratch buffers between calls, so steady labels allocate nothing.
class TextLayouter {
 public:
  /// Appends the glyph quads of `runs` set at `size` pixels per em into `rect` (screen pixels, y down).
  /// Wrapping breaks lines at the rectangle's width; lines that overflow its height still draw.
  TextBlock layout(Font& font, std::span<const TextRun> runs, float size, const UiRect& rect,
                   TextAlignment alignment, bool wrap, std::vector<OverlayQuad>& out);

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
  void collectGlyphs(const Font& font, std::span<const TextRun> runs, float size);
  void breakLines(float maxWidth, bool wrap);
  float widthOf(std::size_t begin, std::size_t end) const;

  std::vector<Glyph> glyphs_;
  std::vector<Line> lines_;
};

}  // namespace engine
