// Label text: the font file and its fallback, atlas sizes, UTF-8, alignment
// in nine ways, wrapping at the rectangle's width, and run colours.

#include "engine/ui/text_layout.h"

#include <gtest/gtest.h>

#include "engine/log/log_output.h"

namespace engine {
namespace {

// Lays text out with one shared font and checks the returned block together with the quads written
// for it. The font is loaded once for the suite and freed after its last test, while the layouter,
// runs and quads are fresh for each test. Tests go through lay(), which overwrites runs_ and
// quads_, so a test that compares two layouts must copy the first one's quads before laying out
// the second.
class TextLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = Font::load(kSystemUiFont).release(); }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  // A failed assertion here keeps the test body from running, so no test lays text out with an
  // unusable font.
  void SetUp() override { ASSERT_TRUE(font_->valid()) << "DejaVu Sans must be installed"; }

  TextBlock lay(std::vector<TextRun> runs, const UiRect& rect, TextAlignment alignment, bool wrap,
                float size = 32.f) {
    runs_ = std::move(runs);
    // Counts and indices in the tests refer to this call alone, so quads left by an earlier layout
    // must go first.
    quads_.clear();
    return layouter_.layout(*font_, runs_, size, rect, alignment, wrap, quads_);
  }
  TextBlock lay(const std::string& text, const UiRect& rect, TextAlignment alignment, bool wrap,
                float size = 32.f) {
    return lay(std::vector<TextRun>{{text, glm::vec4(1.f)}}, rect, alignment, wrap, size);
  }

  static Font* font_;
  TextLayouter layouter_;
  std::vector<TextRun> runs_;
  std::vector<OverlayQuad> quads_;
};

Font* TextLayoutTest::font_ = nullptr;

const UiRect kBox{{100, 100}, {500, 300}};  // 400 x 200 pixels, y down

TEST_F(TextLayoutTest, AlignmentPlacesTheTextInNineWays) {
  const float size = 32.f;
  // Glyph ink sits inside the line box: caps start below the ascent, so allow a share of the size.
  const float slack = 0.35f * size;
  // Relies on the enum running row by row from the upper left: a % 3 picks left, centre or right,
  // and a / 3 picks top, middle or bottom. For a = 5 that is right and middle, so the right edge
  // must be near x = 500 and the centre within 6.4 pixels of y = 200.
  for (int a = 0; a < 9; ++a) {
    const auto alignment = static_cast<TextAlignment>(a);
    TextBlock block = lay("Hay", kBox, alignment, true, size);
    ASSERT_EQ(block.lines, 1);
    const UiRect& b = block.bounds;
    SCOPED_TRACE(enumName(alignment));
    switch (a % 3) {
      case 0:
        EXPECT_NEAR(b.min.x, kBox.min.x, 4.f);
        break;
      case 1:
        EXPECT_NEAR(b.center().x, kBox.center().x, 3.f);
        break;
      case 2:
        EXPECT_NEAR(b.max.x, kBox.max.x, 4.f);
        break;
    }
    switch (a / 3) {
      case 0:
        EXPECT_GE(b.min.y, kBox.min.y);
        EXPECT_LE(b.min.y, kBox.min.y + slack);
        break;
      case 1:
        EXPECT_NEAR(b.center().y, kBox.center().y, 0.2f * size);
        break;
      case 2:
        EXPECT_LE(b.max.y, kBox.max.y + 1.f);
        EXPECT_GE(b.max.y, kBox.max.y - slack);
        break;
    }
  }
}

TEST_F(TextLayoutTest, WrapsAtTheRectangleWidth) {
  const std::string sentence = "The tractor pulls the plough across the frozen field before dawn";
  const UiRect narrow{{0, 0}, {300, 400}};
  TextBlock wrapped = lay(sentence, narrow, TextAlignment::UpperLeft, true);
  EXPECT_GE(wrapped.lines, 3);
  for (const OverlayQuad& q : quads_) {
    EXPECT_GE(q.min.x, narrow.min.x - 1.f);
    EXPECT_LE(q.max.x, narrow.max.x + 1.f);
  }
  // Lines stack downwards a line height apart.
  EXPECT_NEAR(wrapped.bounds.size().y, (wrapped.lines - 1) * font_->lineHeight(32.f) + 32.f, 0.5f * 32.f);

  TextBlock single = lay(sentence, narrow, TextAlignment::UpperLeft, false);
  EXPECT_EQ(single.lines, 1);
  // The bound is x = 600, twice the rectangle's width, so a line that merely spills over a little
  // does not pass.
  EXPECT_GT(single.bounds.max.x, narrow.max.x + 300.f) << "without wrapping the line runs on";
}

TEST_F(TextLayoutTest, AWordWiderThanTheLineBreaksInside) {
  // The word has no space to break at, so fitting 90 pixels forces breaks between its letters.
  const UiRect tiny{{0, 0}, {90, 400}};
  TextBlock block = lay("Snowploughmanship", tiny, TextAlignment::UpperLeft, true);
  EXPECT_GE(block.lines, 3);
  for (const OverlayQuad& q : quads_) EXPECT_LE(q.max.x, tiny.max.x + 1.f);
}

TEST_F(TextLayoutTest, NewlinesStartLinesEvenWithoutWrapping) {
  TextBlock block = lay("a\nb\n\nc", kBox, TextAlignment::UpperLeft, false);
  EXPECT_EQ(block.lines, 4);
  // Four lines but three quads: the newlines and the empty third line draw nothing. quads_[2] is
  // therefore the "c" on line four, three line heights below the "a" in quads_[0].
  ASSERT_EQ(quads_.size(), 3u);
  EXPECT_NEAR(quads_[2].max.y - quads_[0].max.y, 3.f * font_->lineHeight(32.f), 1.5f);
}

TEST_F(TextLayoutTest, RunsKeepTheirColoursInOrder) {
  const glm::vec4 red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  lay(std::vector<TextRun>{{"ab", red}, {" cd", blue}}, kBox, TextAlignment::MiddleLeft, true);
  ASSERT_EQ(quads_.size(), 4u) << "spaces draw nothing";
  EXPECT_EQ(quads_[0].color, red);
  EXPECT_EQ(quads_[1].color, red);
  EXPECT_EQ(quads_[2].color, blue);
  EXPECT_EQ(quads_[3].color, blue);
  // Strictly rising left edges show that the second run carries on along the line instead of
  // starting again at its left.
  for (std::size_t i = 1; i < quads_.size(); ++i) EXPECT_GT(quads_[i].min.x, quads_[i - 1].min.x);
}

TEST_F(TextLayoutTest, NearbySizesShareAnAtlasAndScaleTheGlyphs) {
  // Compares addresses, so it tests for the very same atlas: 30 and 32 share one, while 33 falls
  // into another.
  EXPECT_EQ(&font_->atlasFor(30.f), &font_->atlasFor(32.f));
  EXPECT_NE(&font_->atlasFor(32.f), &font_->atlasFor(33.f));
  const float wide = lay("Harvest", kBox, TextAlignment::UpperLeft, false, 32.f).bounds.size().x;
  const float narrow = lay("Harvest", kBox, TextAlignment::UpperLeft, false, 24.f).bounds.size().x;
  EXPECT_NEAR(narrow / wide, 24.f / 32.f, 0.04f);
}

TEST_F(TextLayoutTest, ForeignCharactersShowAsQuestionMarks) {
  lay("Grün €", kBox, TextAlignment::UpperLeft, false);
  const std::size_t known = quads_.size();
  // Five glyphs from nine bytes: the two-byte and three-byte characters give one quad each and the
  // space gives none.
  EXPECT_EQ(known, 5u);
  lay("\xE6\xBC\xA2", kBox, TextAlignment::UpperLeft, false);  // a CJK character the atlas lacks
  ASSERT_EQ(quads_.size(), 1u);
  std::vector<OverlayQuad> unknown = quads_;
  lay("?", kBox, TextAlignment::UpperLeft, false);
  ASSERT_EQ(quads_.size(), 1u);
  // Equal texture corners mean both quads show the same glyph of the atlas.
  EXPECT_EQ(unknown[0].uvMin, quads_[0].uvMin);
}

TEST(Utf8, DecodesCharactersAndReplacesBrokenBytes) {
  struct Case {
    std::string bytes;
    char32_t first;
    std::size_t length;
  };
  // The length is where the index stands after one call from 0. Broken input moves it by a single
  // byte: the cut-off "\xE2\x82" gives 1, not 2, and "\xC3z" leaves the z to be read next. The
  // letter after an escape must not be a hex digit, or the compiler would take it into the escape.
  const Case cases[] = {{"A", U'A', 1},
                        {"\xC3\xBC", U'\u00FC', 2},
                        {"\xE2\x82\xAC", U'\u20AC', 3},
                        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
                        {"\xE2\x82", U'\uFFFD', 1},
                        {"\x80z", U'\uFFFD', 1},
                        {"\xC3z", U'\uFFFD', 1}};
  for (const Case& c : cases) {
    std::size_t i = 0;
    EXPECT_EQ(nextCodepoint(c.bytes, i), c.first) << c.bytes;
    EXPECT_EQ(i, c.length) << c.bytes;
  }
}

TEST(FontFile, AMissingFileFallsBackWithOneErrorLine) {
  // Must exist before the load, or the error line would be missed. Echo is off only around the
  // load, whose error is expected.
  LogCapture log;
  LogOutput::setEcho(false);
  std::unique_ptr<Font> font = Font::load("/no/such/folder/Missing.ttf");
  LogOutput::setEcho(true);
  ASSERT_TRUE(font->valid());
  // The path names the font actually loaded, not the one asked for.
  EXPECT_EQ(font->path(), kSystemUiFont);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].type, LogType::Error);
  EXPECT_NE(log.entries()[0].text.find("Missing.ttf"), std::string::npos);
  EXPECT_GT(font->advance(font->glyphIndex(U'W'), -1, 32.f), 10.f);
}

}  // namespace
}  // namespace engine
