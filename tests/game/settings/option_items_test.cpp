/*
 * Steps the rows of the options menu on a GameOptions and checks the words they show. A test finds
 * a row by its key, calls its step with +1 or -1 as often as the case asks, and then reads the
 * text and the fraction back from the same options. Cases start from fresh options, so no step
 * carries over into another case. The same rows are then read through the German and Russian
 * catalogues, and key and button names are checked through bindingText.
 */
#include "game/settings/option_items.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>

using Vantrel::GameOptions;
using Vantrel::GraphicsPreset;
using Vantrel::OptionItem;

namespace {

// An unknown key is recorded as a failure naming the key, and the caller gets an empty item
// instead of a null dereference. That item is static because the returned reference has to outlive
// the call.
const OptionItem& item(std::string_view key) {
  const OptionItem* i = Vantrel::findOptionItem(key);
  EXPECT_NE(i, nullptr) << key;
  static const OptionItem none{};
  return i ? *i : none;
}

struct StepCase {
  const char* name;
  const char* key;
  int direction;
  int times;
  // Left null, the case starts from the defaults; an empty std::function tests false, so it is not
  // called.
  std::function<void(GameOptions&)> before;  // a starting point other than the defaults
  const char* shows;                         // the row's text afterwards
  // Compared for equality, so false also requires that the row left the preset alone, or moved it
  // off custom.
  bool custom;                               // the graphics preset turned custom
};

class Stepping : public ::testing::TestWithParam<StepCase> {};

// The text after the last step shows whether a row stops at its end or goes round. The fraction
// has to stay within 0 to 1 even when more steps are asked than the row has.
TEST_P(Stepping, ARowStepsSnapsAndStopsAtItsEnds) {
  const StepCase& c = GetParam();
  GameOptions o;
  if (c.before) c.before(o);
  const OptionItem& row = item(c.key);
  // Ends the case before the loop would call a missing step, which is also what the empty item of
  // a key not found has.
  ASSERT_NE(row.step, nullptr);
  for (int i = 0; i < c.times; ++i) row.step(o, c.direction);
  EXPECT_EQ(row.text(o, engine::Catalogue::english()), c.shows);
  EXPECT_EQ(o.graphics.preset == GraphicsPreset::Custom, c.custom);
  EXPECT_GE(row.fraction(o), 0.f);
  EXPECT_LE(row.fraction(o), 1.f);
}

// Volumes move by tenths: three steps down from 100% give 70%. A value off the grid lands on the
// next grid point rather than keeping its remainder, so 0.73 goes up to 80%, not 83%. Volumes,
// scales and sizes of text stop at their ends, while the preset, samples and language go round:
// one step up from High is Low, and four steps through the languages lead back to System.
INSTANTIATE_TEST_SUITE_P(
    Rows, Stepping,
    ::testing::Values(
        StepCase{"VolumeDown", "sound.master", -1, 3, nullptr, "70%", false},
        StepCase{"VolumeStopsAtNothing", "sound.effects", -1, 20, nullptr, "0%", false},
        StepCase{"VolumeStopsAtFull", "sound.engine", +1, 9, nullptr, "100%", false},
        StepCase{"AHandEditedValueSnapsToTheGrid", "sound.master", +1, 1,
                 [](GameOptions& o) { o.sound.master = 0.73f; }, "80%", false},
        StepCase{"MuteFlipsEitherWay", "sound.mute", -1, 1, nullptr, "On", false},
        StepCase{"PresetDownFromHigh", "graphics.preset", -1, 1, nullptr, "Medium", false},
        StepCase{"PresetGoesRound", "graphics.preset", +1, 1, nullptr, "Low", false},
        StepCase{"CustomPresetUpIsHigh", "graphics.preset", +1, 1,
                 [](GameOptions& o) { o.graphics.preset = GraphicsPreset::Custom; }, "High", false},
        StepCase{"RenderScaleMakesItCustom", "graphics.render_scale", -1, 2, nullptr, "90%", true},
        StepCase{"RenderScaleStopsAtHalf", "graphics.render_scale", -1, 30, nullptr, "50%", true},
        StepCase{"ShadowsMakeItCustom", "graphics.shadows", -1, 1, nullptr, "Low", true},
        StepCase{"SamplesGoRound", "graphics.msaa", +1, 1, nullptr, "Off", true},
        StepCase{"FogMakesItCustom", "graphics.fog", +1, 1, nullptr, "Off", true},
        StepCase{"WindowMode", "graphics.fullscreen", +1, 1, nullptr, "Fullscreen", false},
        StepCase{"WindowSizeUp", "graphics.window_size", +1, 1, nullptr, "1366 x 768", false},
        StepCase{"ATypedSizeStepsToTheNextListedOne", "graphics.window_size", +1, 1,
                 [](GameOptions& o) {
                   // 1500 x 800 is not among the listed sizes, so the step has no current entry to
                   // count from and must find the next larger one.
                   o.graphics.windowWidth = 1500;
                   o.graphics.windowHeight = 800;
                 },
                 "1600 x 900", false},
        StepCase{"FrameCapDownToNone", "graphics.frame_cap", -1, 2, nullptr, "None", false},
        StepCase{"Scheme", "controls.scheme", +1, 1, nullptr, "Steering wheel", false},
        StepCase{"Sensitivity", "controls.steering_sensitivity", +1, 2, nullptr, "150%", false},
        StepCase{"DeadZoneStopsAtHalf", "controls.dead_zone", +1, 20, nullptr, "50%", false},
        StepCase{"CameraHalfMetres", "camera.height", +1, 1, nullptr, "4.5 m", false},
        StepCase{"CameraWholeMetres", "camera.distance", -1, 3, nullptr, "6 m", false},
        StepCase{"Swing", "camera.swing", +1, 10, nullptr, "10 / s", false},
        // Back from the system's language goes round to the last; every language is named in its own words.
        StepCase{"LanguageGoesRound", "general.language", -1, 1, nullptr, "Русский", false},
        StepCase{"LanguageFromTheSystemsToEnglish", "general.language", +1, 1, nullptr, "English", false},
        StepCase{"LanguageBackToTheSystems", "general.language", +1, 4, nullptr, "System", false},
        StepCase{"TextSizeStopsAtOneAndAHalf", "general.text_size", +1, 9, nullptr, "150%", false},
        StepCase{"TextSizeStopsAtItsOwn", "general.text_size", -1, 3, nullptr, "100%", false},
        StepCase{"Captions", "general.captions", +1, 1, nullptr, "On", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionItems, EveryRowHasAKeyOfTheFileAndAllItsParts) {
  std::set<std::string_view> keys;
  for (const OptionItem& i : Vantrel::optionItems()) {
    // The insert reports false for a key already in the set. Keys must be unique because a lookup
    // by key returns a single row.
    EXPECT_TRUE(keys.insert(i.key).second) << "two rows for " << i.key;
    EXPECT_FALSE(i.label.empty()) << i.key;
    EXPECT_TRUE(i.text && i.step && i.fraction) << i.key;
  }
  // A key without a row gives null, which the item helper above relies on.
  EXPECT_EQ(Vantrel::findOptionItem("sound.loudness"), nullptr);
}

struct WordedCase {
  const char* language;
  const char* key;
  // Sign and number of steps in one: +2 is two steps up, unlike StepCase, which keeps them apart.
  int direction;  // 0: as the defaults show
  const char* shows;
};

// The rows' values in the shipped catalogues: the languages' own decimal marks, units and words.
TEST(OptionItems, ValuesReadInTheCataloguesLanguage) {
  const WordedCase cases[] = {
      {"de", "camera.height", +1, "4,5 m"},
      {"ru", "camera.height", +1, "4,5 м"},
      {"de", "sound.master", -1, "90 %"},
      {"ru", "camera.swing", 0, "7 / с"},
      {"ru", "graphics.fullscreen", +1, "Полный экран"},
      {"de", "graphics.frame_cap", 0, "60 FPS"},
      {"de", "graphics.window_size", 0, "1280 × 720"},
      {"ru", "general.language", 0, "Как в системе"},
      {"de", "general.language", +2, "Deutsch"},
      {"de", "sound.mute", 0, "Aus"},
  };
  for (const char* language : {"de", "ru"}) {
    engine::Catalogue words;
    ASSERT_TRUE(words.load(engine::catalogueFile(TRACTOR_LOCALE_DIR, language), language));
    for (const WordedCase& c : cases) {
      // Made a std::string so that the characters are compared, not the two pointers.
      if (c.language != std::string(language)) continue;
      GameOptions o;
      const OptionItem& row = item(c.key);
      // For +2 on the language row this is two steps of +1, from the system's language over
      // English to Deutsch. Zero steps leave the default to be shown.
      for (int i = 0; i < std::abs(c.direction); ++i) row.step(o, c.direction > 0 ? 1 : -1);
      EXPECT_EQ(row.text(o, words), c.shows) << language << " " << c.key;
    }
  }
  engine::Catalogue german;
  ASSERT_TRUE(german.load(engine::catalogueFile(TRACTOR_LOCALE_DIR, "de"), "de"));
  EXPECT_EQ(Vantrel::bindingText("righttrigger", true, german), "Rechter Trigger");
  EXPECT_EQ(Vantrel::bindingText("Return", false, german), "Return") << "key names stay as SDL gives them";
}

// Without a catalogue the words are English. The flag selects gamepad names, where a trailing
// minus is the negative way of an axis, so "leftx-" reads as the left stick pushed left. An empty
// binding shows a dash.
TEST(OptionItems, BindingsReadAsWords) {
  EXPECT_EQ(Vantrel::bindingText("righttrigger", true), "Right trigger");
  EXPECT_EQ(Vantrel::bindingText("leftx-", true), "Left stick left");
  EXPECT_EQ(Vantrel::bindingText("Return", false), "Return");
  EXPECT_EQ(Vantrel::bindingText("paddle9", true), "paddle9") << "an unknown control shows as it is";
  EXPECT_EQ(Vantrel::bindingText("", false), "-");
}

}  // namespace
