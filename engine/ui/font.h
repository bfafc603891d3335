#pragma once
// A TrueType font for UI labels, rasterised into coverage atlases. Each label
// size picks the nearest atlas size at or above it (a few fixed sizes, baked
// on first use) and scales its glyphs down slightly, so animated text sizes
// never bake new atlases. Atlases hold printable ASCII, Latin-1, a few
// typographic marks and the characters the game's language adds (its
// translations' letters: Cyrillic for Russian); other characters show as '?'.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

/// The system's DejaVu Sans, used when a font file is missing.
inline constexpr const char* kSystemUiFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// One glyph in an atlas, at the atlas size: its box around the pen (y down) and its texels.
struct AtlasGlyph {
  glm::vec2 boxMin{0.f};
  glm::vec2 boxMax{0.f};
  glm::vec2 uvMin{0.f};
  glm::vec2 uvMax{0.f};
};

/// Glyph pictures of one pixel size as one-channel coverage, rows top first.
struct FontAtlas {
  int pixelSize = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
  std::vector<AtlasGlyph> glyphs;  // in the order of Font's character list
  /// The texture the UI pass uploaded this atlas to (none until it draws).
  TextureHandle texture{};
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Loads a TrueType file. A missing or broken file logs one error and loads the system DejaVu Sans;
  /// if that fails too the font is empty: it measures nothing and draws nothing.
  static std::unique_ptr<Font> load(const std::string& path);
  /// Why the file at `path` is no font the game can draw with ("" if it is one): it is checked by FreeType
  /// and its table directory is checked against its size before the glyph rasteriser reads it.
  static std::string problemWith(const std::string& path);
  /// Largest font file read, in bytes (default 32 MiB).
  static constexpr std::size_t kMaxFontBytes = 32 * 1024 * 1024;

  /// True if a font file was read.
  bool valid() const { return !data_.empty(); }
  /// The file the glyphs come from (the fallback's path after a fallback).
  const std::string& path() const { return path_; }

  /// Distance from the baseline up to the tallest glyph, for a font size (pixels per em).
  float ascent(float size) const;
  /// Distance from the baseline down to the lowest glyph (positive), for a font size.
  float descent(float size) const;
  /// Distance between baselines of consecutive lines, for a font size.
  float lineHeight(float size) const;
  /// Index of a character in the atlases; '?' for characters they lack.
  int glyphIndex(char32_t codepoint) const;
  /// True if the atlases hold the character and the font has a picture of it (not its missing-glyph box).
  bool covers(char32_t codepoint) const;
  /// Adds characters to the atlases (a language's letters). Returns true if any was new: the atlases baked
  /// so far are then dropped, so their owner must free their textures first (see atlases()).
  bool addCharacters(const std::vector<char32_t>& characters);
  /// How far the pen moves after glyph `index` at a font size, kerned against the next glyph (-1: none).
  float advance(int index, int nextIndex, float size) const;

  /// The atlas that serves a font size in pixels (baked on first use).
  FontAtlas& atlasFor(float size);
  /// Atlases baked so far.
  const std::vector<std::unique_ptr<FontAtlas>>& atlases() const { return atlases_; }

 private:
  struct Metrics;
  Font() = default;
  bool read(const std::string& path);
  // The font's glyph and advance for every atlas character; drops the atlases.
  void measureCharacters();
  std::unique_ptr<FontAtlas> bake(int pixelSize) const;

  std::string path_;
  std::vector<unsigned char> data_;
  std::unique_ptr<Metrics> metrics_;
  std::vector<char32_t> characters_;  // what the atlases hold, ascending
  std::vector<int> fontGlyphs_;       // the font's glyph index for each character
  std::vector<std::unique_ptr<FontAtlas>> atlases_;
};

/// Decodes one UTF-8 character at `i` and moves past it; bad bytes read as U+FFFD.
char32_t nextCodepoint(const std::string& text, std::size_t& i);

}  // namespace engine
