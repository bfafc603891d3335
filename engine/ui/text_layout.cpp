/*
 * Breaks coloured text runs into lines and places them in a rectangle as textured quads. Measuring
 * flattens the runs into one glyph list, splits that into lines and adds up the block's size;
 * layout measures first, then draws from the glyphs and lines left in the members. Those members
 * are scratch space that the next measurement overwrites. Widths come from the font at the
 * requested size, while the pictures come from an atlas size and are scaled to match.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Slack when comparing a line's width with the rectangle (pixels), so text that fits exactly stays whole.
constexpr float kFitSlack = 0.01f;

// The no-break space U+00A0 is left out on purpose of the line breaking: it is never remembered as
// a place to break.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

bool TextBlock::overflows(const UiRect& rect) const {
  constexpr float kSlack = 1.f;  // px
  return size.x > rect.size().x + kSlack || size.y > rect.size().y + kSlack;
}

// Returns how many characters the font cannot show.
int TextLayouter::collectGlyphs(const Font& font, std::span<const TextRun> runs, float size) {
  glyphs_.clear();
  int missing = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::string& text = runs[r].text;
    for (std::size_t i = 0; i < text.size();) {
      const char32_t cp = nextCodepoint(text, i);
      // Dropped so that a CR LF pair makes one line break.
      if (cp == U'\r') continue;
      const char32_t shown = cp == U'\t' ? U' ' : cp;
      if (cp != U'\n' && !font.covers(shown)) ++missing;
      // A tab keeps its own codepoint but measures as one space. A newline gets index -1, so it
      // has no width and takes no part in kerning.
      glyphs_.push_back({cp, cp == U'\n' ? -1 : font.glyphIndex(shown), static_cast<int>(r), 0.f});
    }
  }
  // A second pass, because kerning needs the next glyph. The list spans all runs, so kerning also
  // works across a colour change.
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    const int next = i + 1 < glyphs_.size() ? glyphs_[i + 1].index : -1;
    glyphs_[i].advance = font.advance(glyphs_[i].index, next, size);
  }
  return missing;
}

// Leaves out trailing spaces, so centred and right-aligned lines are placed by their visible text.
float TextLayouter::widthOf(std::size_t begin, std::size_t end) const {
  while (end > begin && isSpace(glyphs_[end - 1].codepoint)) --end;
  float width = 0.f;
  for (std::size_t i = begin; i < end; ++i) width += glyphs_[i].advance;
  return width;
}

// With glyphs 10 px wide and a maxWidth of 45, "aa bb" overflows at the last b (40 + 10). The line
// ends at the space with width 20, and the new line starts with the first b, so x is 10 before the
// last b is added.
void TextLayouter::breakLines(float maxWidth, bool wrap) {
  lines_.clear();
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t begin = 0;
  std::size_t lastSpace = kNone;
  float x = 0.f;
  auto endLine = [&](std::size_t end, std::size_t next) {
    lines_.push_back({begin, end, widthOf(begin, end)});
    begin = next;
    lastSpace = kNone;
  };
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    const Glyph& g = glyphs_[i];
    if (g.codepoint == U'\n') {
      endLine(i, i + 1);
      x = 0.f;
      continue;
    }
    // The test i > begin gives each line at least one glyph; without it, a glyph wider than the
    // rectangle would leave an empty line before it. Spaces never cause a break and may hang over
    // the edge.
    if (wrap && i > begin && !isSpace(g.codepoint) && x + g.advance > maxWidth + kFitSlack) {
      // Break at the last space of the line; a word wider than the line breaks where it overflows.
      if (lastSpace != kNone)
        endLine(lastSpace, lastSpace + 1);
      else
        endLine(i, i);
      // The new line holds the end of the word so far (no spaces: the break took the last one).
      x = 0.f;
      for (std::size_t k = begin; k < i; ++k) x += glyphs_[k].advance;
    }
    if (isSpace(g.codepoint)) lastSpace = i;
    x += g.advance;
  }
  // Added even when empty, so lines_ has at least one entry and a final newline counts as one more
  // line.
  lines_.push_back({begin, glyphs_.size(), widthOf(begin, glyphs_.size())});
}

TextBlock TextLayouter::measure(const Font& font, std::span<const TextRun> runs, float size,
                                const UiRect& rect, bool wrap) {
  TextBlock block;
  if (!font.valid() || !(size > 0.f)) return block;
  block.missing = collectGlyphs(font, runs, size);
  if (glyphs_.empty()) return block;
  breakLines(rect.size().x, wrap);
  block.lines = static_cast<int>(lines_.size());
  for (const Line& line : lines_) block.size.x = std::max(block.size.x, line.width);
  // The last line adds its ascent and descent, not a full step: 3 lines with step 20, ascent 15
  // and descent 4 are 59 px high.
  block.size.y =
      static_cast<float>(lines_.size() - 1) * font.lineHeight(size) + font.ascent(size) + font.descent(size);
  return block;
}

TextBlock TextLayouter::layout(Font& font, std::span<const TextRun> runs, float size, const UiRect& rect,
                               TextAlignment alignment, bool wrap, std::vector<OverlayQuad>& out) {
  TextBlock block = measure(font, runs, size, rect, wrap);
  if (glyphs_.empty()) return block;

  const FontAtlas& atlas = font.atlasFor(size);
  // Size 18 uses the 20 px atlas, so boxes shrink by 0.9. Advances are already at the requested
  // size and must not be scaled again.
  const float k = size / static_cast<float>(atlas.pixelSize);
  const float ascent = font.ascent(size);
  const float lineHeight = font.lineHeight(size);
  const float height = block.size.y;
  // Relies on the alignment values running row by row, three to a row: 5 gives row 1, column 2,
  // which is middle right.
  const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
  const int column = static_cast<int>(alignment) % 3;  // left, centre, right
  const float top = row == 0 ? rect.min.y : row == 1 ? rect.center().y - height * 0.5f : rect.max.y - height;

  bool any = false;
  for (std::size_t l = 0; l < lines_.size(); ++l) {
    const Line& line = lines_[l];
    // Whole pixels for the pen start and baseline keep glyphs at their atlas size crisp.
    const float baseline = std::round(top + ascent + static_cast<float>(l) * lineHeight);
    float x = column == 0   ? rect.min.x
              : column == 1 ? rect.center().x - line.width * 0.5f
                            : rect.max.x - line.width;
    x = std::round(x);
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Glyph& g = glyphs_[i];
      if (g.index >= 0 && !isSpace(g.codepoint) && static_cast<std::size_t>(g.index) < atlas.glyphs.size()) {
        const AtlasGlyph& a = atlas.glyphs[static_cast<std::size_t>(g.index)];
        OverlayQuad q;
        q.min = glm::vec2(x, baseline) + a.boxMin * k;
        q.max = glm::vec2(x, baseline) + a.boxMax * k;
        q.uvMin = a.uvMin;
        q.uvMax = a.uvMax;
        q.color = runs[static_cast<std::size_t>(g.run)].color;
        q.texture = atlas.texture;
        // Empty boxes add no quad and do not stretch the bounds.
        if (q.max.x > q.min.x && q.max.y > q.min.y) {
          out.push_back(q);
          // The first quad sets the bounds outright; merging it with the default rectangle could
          // stretch them beyond the text.
          block.bounds = any ? UiRect{glm::min(block.bounds.min, q.min), glm::max(block.bounds.max, q.max)}
                             : UiRect{q.min, q.max};
          any = true;
        }
      }
      // Runs for undrawn glyphs too, which is how spaces make their gap.
      x += g.advance;
    }
  }
  return block;
}

}  // namespace engine
