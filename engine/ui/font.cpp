/*
 * Turns a TrueType file into scaled metrics and glyph atlases. Loading checks the bytes, keeps
 * them for as long as the font lives, and records a glyph and an advance for each atlas character.
 * An atlas is baked from those bytes the first time a size needs it. The character list, the glyph
 * indices, the advances and each atlas's glyphs are parallel arrays sharing one index, so a
 * changed list must be measured again and the atlases dropped. The list must stay sorted, because
 * lookups search it by halves.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

// The glyph rasteriser and its rectangle packer are the system's stb (libstb), the one copy the GUI
// library links too.
#include <ft2build.h>
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#include FT_FREETYPE_H

#include "engine/log/log.h"
#include "engine/platform/data_folder.h"

namespace engine {
namespace {

// Atlas sizes in pixels per em; a label uses the smallest one at or above its size.
constexpr std::array<int, 14> kAtlasSizes = {10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 64, 80, 96, 128};
constexpr int kMaxAtlasSide = 4096;  // texels

// Typographic marks that game text uses beyond Latin-1.
constexpr std::array<char32_t, 16> kExtraCharacters = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                                                       0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192,
                                                       0x2193, 0x2605, 0x2713, 0xFFFD};

// Gives 95 ASCII, 96 Latin-1 and 16 extra characters, 207 in all. They must come out ascending, so
// a new entry in kExtraCharacters has to go in its sorted place.
std::vector<char32_t> atlasCharacters() {
  std::vector<char32_t> out;
  for (char32_t c = 32; c < 127; ++c) out.push_back(c);
  for (char32_t c = 160; c < 256; ++c) out.push_back(c);
  out.insert(out.end(), kExtraCharacters.begin(), kExtraCharacters.end());
  return out;
}

// The slack of 0.01 keeps a size with a rounding error, such as 16.005, on the 16 atlas instead of
// 20. A size of 17 takes 20; sizes above 128 take 128 and are scaled up.
int atlasSizeFor(float size) {
  for (int s : kAtlasSizes)
    if (static_cast<float>(s) >= size - 0.01f) return s;
  return kAtlasSizes.back();
}

}  // namespace

// Defined here so that the header needs no stb types.
struct Font::Metrics {
  stbtt_fontinfo info{};
  int ascent = 0;             // font units
  int descent = 0;            // font units, negative below the baseline
  int lineGap = 0;            // font units
  std::vector<int> advances;  // font units, per atlas character
};

// Must stay in this file: destroying metrics_ needs the complete Metrics type, which the header
// only declares.
Font::~Font() = default;

// Never returns null. If both reads fail, the caller gets an empty font for which valid() is
// false.
std::unique_ptr<Font> Font::load(const std::string& path) {
  std::unique_ptr<Font> font(new Font());
  if (font->read(path)) {
    // Which copy it was matters to packagers: an installed game reads the system's.
    Log::info("ui: font " + path);
    return font;
  }
  if (path != kSystemUiFont && font->read(kSystemUiFont)) {
    Log::error("ui: cannot read the font '" + path + "' (" + problemWith(path) + "); using " + kSystemUiFont);
    return font;
  }
  Log::error("ui: cannot read the font '" + path + "' nor the system fallback; labels stay blank");
  return font;
}

namespace {

// Does no bounds check: the caller makes sure that at + count lies within the bytes.
std::uint32_t bigEndian(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// Why these bytes are no font the rasteriser may read ("" if they are one). The rasteriser trusts every
// offset in the file, so the table directory is checked against the file's size first, and FreeType,
// which checks far more, must accept the file too.
std::string fontProblem(std::string_view bytes) {
  constexpr std::size_t kDirectory = 12;  // the sfnt header before the table records
  constexpr std::size_t kRecord = 16;     // tag, checksum, offset, length
  if (bytes.size() < kDirectory) return "too short to be a font";
  const std::uint32_t version = bigEndian(bytes, 0, 4);
  if (version != 0x00010000u && version != 0x74727565u /* 'true' */)
    return "not a TrueType font (no sfnt header)";
  const std::uint32_t tables = bigEndian(bytes, 4, 2);
  // Must come before the loop, which reads the records without further checks. With 10 tables the
  // file needs at least 12 + 10 * 16 = 172 bytes.
  if (kDirectory + tables * kRecord > bytes.size())
    return "its table directory runs past the end of the file";
  bool hasGlyphs = false;
  for (std::uint32_t i = 0; i < tables; ++i) {
    const std::size_t record = kDirectory + i * kRecord;
    // Held in 64 bits so that the sum of two 32-bit values cannot wrap round and pass the size
    // test.
    const std::uint64_t offset = bigEndian(bytes, record + 8, 4);
    const std::uint64_t length = bigEndian(bytes, record + 12, 4);
    if (offset + length > bytes.size()) return "a table runs past the end of the file";
    hasGlyphs = hasGlyphs || bytes.substr(record, 4) == "glyf";
  }
  if (!hasGlyphs) return "it has no glyph outlines";
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "";  // nothing to check with; the directory held
  FT_Face face = nullptr;
  // FreeType reads straight from these bytes without copying them, so they must outlive the face.
  const FT_Error error = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                            static_cast<FT_Long>(bytes.size()), 0, &face);
  std::string problem;
  if (error != 0) {
    problem = "FreeType cannot read it (error " + std::to_string(error) + ")";
  } else if (FT_Set_Pixel_Sizes(face, 0, 16) != 0 || FT_Load_Char(face, 'A', FT_LOAD_DEFAULT) != 0) {
    problem = "FreeType cannot draw its letters";
  }
  // The face goes first: closing the library also frees the faces still open in it.
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return problem;
}

}  // namespace

std::string Font::problemWith(const std::string& path) {
  const OutsideFile file = readOutsideFile(path, kMaxFontBytes);
  if (file.status == OutsideFile::Status::Missing) return "it is not there";
  if (file.status == OutsideFile::Status::Refused) return file.why;
  return fontProblem(file.text);
}

// Changes no member until every check has passed, so after a failure load() can try the fallback
// on the same object.
bool Font::read(const std::string& path) {
  const OutsideFile file = readOutsideFile(path, kMaxFontBytes);
  if (file.status != OutsideFile::Status::Read) return false;
  if (!fontProblem(file.text).empty()) return false;
  std::vector<unsigned char> bytes(file.text.begin(), file.text.end());
  auto metrics = std::make_unique<Metrics>();
  if (bytes.empty() ||
      !stbtt_InitFont(&metrics->info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)))
    return false;
  data_ = std::move(bytes);
  // stbtt_fontinfo points into the bytes; the vector's buffer survives the move.
  metrics->info.data = data_.data();
  stbtt_GetFontVMetrics(&metrics->info, &metrics->ascent, &metrics->descent, &metrics->lineGap);
  metrics_ = std::move(metrics);
  path_ = path;
  // The list and metrics_ must both be set before measureCharacters(), which loops over the one
  // and fills the other.
  characters_ = atlasCharacters();
  measureCharacters();
  return true;
}

void Font::measureCharacters() {
  fontGlyphs_.clear();
  metrics_->advances.clear();
  // A character the font lacks gets glyph 0 but still takes its place, which keeps the arrays in
  // step. covers() looks for that 0.
  for (char32_t c : characters_) {
    int glyph = stbtt_FindGlyphIndex(&metrics_->info, static_cast<int>(c));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&metrics_->info, glyph, &advance, &bearing);
    fontGlyphs_.push_back(glyph);
    metrics_->advances.push_back(advance);
  }
  // Baked atlases follow the old character order, so their glyphs would no longer match the new
  // indices.
  atlases_.clear();
}

// Indices from glyphIndex() are stale after a true result. Adding U+0416 to the starting list puts
// it before U+2013, which moves from index 191 to 192.
bool Font::addCharacters(const std::vector<char32_t>& characters) {
  if (!valid()) return false;
  std::vector<char32_t> all = characters_;
  // Skips control characters and those already held. Repeats within the input get through here and
  // are removed after the sort.
  for (char32_t c : characters)
    if (c >= 32 && !std::binary_search(characters_.begin(), characters_.end(), c)) all.push_back(c);
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  if (all.size() == characters_.size()) return false;
  characters_ = std::move(all);
  measureCharacters();
  return true;
}

bool Font::covers(char32_t codepoint) const {
  auto it = std::lower_bound(characters_.begin(), characters_.end(), codepoint);
  if (it == characters_.end() || *it != codepoint) return false;
  return fontGlyphs_[static_cast<std::size_t>(it - characters_.begin())] != 0;
}

float Font::ascent(float size) const {
  return valid() ? metrics_->ascent * stbtt_ScaleForMappingEmToPixels(&metrics_->info, size) : 0.f;
}

// Font units below the baseline are negative, hence the sign change.
float Font::descent(float size) const {
  return valid() ? -metrics_->descent * stbtt_ScaleForMappingEmToPixels(&metrics_->info, size) : 0.f;
}

// With 2048 units per em, an ascent of 1900, a descent of -500 and no gap give 2400 units, or
// 18.75 px at size 16.
float Font::lineHeight(float size) const {
  if (!valid()) return 0.f;
  const int units = metrics_->ascent - metrics_->descent + metrics_->lineGap;
  return units * stbtt_ScaleForMappingEmToPixels(&metrics_->info, size);
}

int Font::glyphIndex(char32_t codepoint) const {
  auto it = std::lower_bound(characters_.begin(), characters_.end(), codepoint);
  if (it == characters_.end() || *it != codepoint) {
    // Ends the recursion when '?' itself is not in the list, as in an empty font.
    if (codepoint == U'?') return -1;
    return glyphIndex(U'?');
  }
  return static_cast<int>(it - characters_.begin());
}

// Both indices count in the character list, not in the font; fontGlyphs_ translates them for the
// kerning lookup. Index -1, which line breaks have, moves the pen by nothing.
float Font::advance(int index, int nextIndex, float size) const {
  if (!valid() || index < 0) return 0.f;
  int units = metrics_->advances[static_cast<std::size_t>(index)];
  if (nextIndex >= 0)
    units += stbtt_GetGlyphKernAdvance(&metrics_->info, fontGlyphs_[static_cast<std::size_t>(index)],
                                       fontGlyphs_[static_cast<std::size_t>(nextIndex)]);
  return units * stbtt_ScaleForMappingEmToPixels(&metrics_->info, size);
}

// The reference survives later bakes, since the vector holds pointers, but not an addCharacters()
// call that returns true.
FontAtlas& Font::atlasFor(float size) {
  const int pixelSize = atlasSizeFor(size);
  for (auto& a : atlases_)
    if (a->pixelSize == pixelSize) return *a;
  atlases_.push_back(bake(pixelSize));
  return *atlases_.back();
}

std::unique_ptr<FontAtlas> Font::bake(int pixelSize) const {
  auto atlas = std::make_unique<FontAtlas>();
  atlas->pixelSize = pixelSize;
  if (!valid()) return atlas;
  std::vector<int> codepoints(characters_.begin(), characters_.end());
  // Starts zeroed, so a glyph that found no room keeps an empty box.
  std::vector<stbtt_packedchar> packed(characters_.size());
  stbtt_pack_range range{};
  // STBTT_POINT_SIZE makes stb measure per em, as the metrics functions do; a plain number would
  // mean the height from ascent to descent.
  range.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
  range.array_of_unicode_codepoints = codepoints.data();
  range.num_chars = static_cast<int>(codepoints.size());
  range.chardata_for_range = packed.data();

  // A first guess from the glyph count, grown until everything fits.
  const double area = static_cast<double>(codepoints.size()) * (pixelSize + 2) * (pixelSize + 2) * 0.6;
  // For 207 characters at 16 px the area is 207 * 18 * 18 * 0.6, about 40241 texels, so the side
  // doubles from 64 to 256.
  int side = 64;
  while (side * side < area) side *= 2;
  int width = side, height = side;
  for (;;) {
    // Each try starts from a blank picture, wiping what a failed one has drawn.
    atlas->coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // Zeroed because stbtt_PackEnd() runs even after a failed stbtt_PackBegin() and frees the
    // pointers in it.
    stbtt_pack_context pack{};
    bool fits = stbtt_PackBegin(&pack, atlas->coverage.data(), width, height, 0, 1, nullptr) != 0;
    fits = fits && stbtt_PackFontRanges(&pack, data_.data(), 0, &range, 1) != 0;
    stbtt_PackEnd(&pack);
    if (fits) break;
    if (height >= kMaxAtlasSide) {
      Log::error("ui: glyphs of '" + path_ + "' at " + std::to_string(pixelSize) + " px do not fit an atlas");
      break;
    }
    // Height doubles first, then width: 256x256, 256x512, 512x512.
    if (height > width)
      width *= 2;
    else
      height *= 2;
  }
  atlas->width = width;
  atlas->height = height;
  const glm::vec2 texel(1.f / static_cast<float>(width), 1.f / static_cast<float>(height));
  for (const stbtt_packedchar& p : packed) {
    AtlasGlyph g;
    g.boxMin = {p.xoff, p.yoff};
    g.boxMax = {p.xoff2, p.yoff2};
    g.uvMin = glm::vec2(p.x0, p.y0) * texel;
    g.uvMax = glm::vec2(p.x1, p.y1) * texel;
    atlas->glyphs.push_back(g);
  }
  return atlas;
}

// Needs i below text.size(). It moves i by at least one byte, so a loop over the text always ends.
char32_t nextCodepoint(const std::string& text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  // The lead byte's top bits give the number of bytes that follow; 0 marks a byte that cannot
  // start a character.
  const std::size_t extra = (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 0;
  if (extra == 0 || i + extra >= text.size()) {
    ++i;
    return U'\uFFFD';
  }
  // Keeps the lead byte's payload: 5, 4 or 3 bits. For C3 A9, C3 leaves 3, and (3 << 6) | 0x29
  // gives U+00E9.
  char32_t cp = lead & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    const unsigned char c = byte(i + k);
    if ((c & 0xC0) != 0x80) {
      // Stops at the offending byte, not after it, so in E2 41 the letter A is still read next.
      i += k;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += extra + 1;
  return cp;
}

}  // namespace engine
