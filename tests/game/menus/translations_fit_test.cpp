// Every screen in every shipped language, at the smallest and the largest text size: each label's text
// fits its box and the font shows every one of its characters. Hidden panels and dialogs are shown
// for the check, so the texts a player meets only later are measured too.

#include <gtest/gtest.h>

#include <string>

#include "engine/content/catalogue.h"
#include "engine/ui/font.h"
#include "tests/game/menus/menu_fixture.h"

namespace menu_test {
namespace {

struct Setting {
  const char* language;
  float textScale;
};

void PrintTo(const Setting& s, std::ostream* os) { *os << s.language << "@" << s.textScale; }

class TextsFit : public Menu, public ::testing::WithParamInterface<Setting> {
 protected:
  void SetUp() override {
    catalogue().setFolder(TRACTOR_LOCALE_DIR);
    ASSERT_EQ(catalogue().use(GetParam().language, engine::LocaleEnvironment{}),
              GetParam().language == std::string("en") ? "" : GetParam().language);
    ui.setTextScale(GetParam().textScale);
  }
  engine::Catalogue& catalogue() { return engine::Catalogue::of(ctx); }

  static void showAll(engine::SceneObject& o) {
    o.setActive(true);
    for (const auto& child : o.children()) showAll(*child);
  }

  // Shows everything the scene holds, lets the screens set their texts, and checks every label.
  void checkScene(const std::string& scene, const char* extraTemplate = nullptr) {
    open(scene);
    frames(3);
    if (extraTemplate) {
      ASSERT_NE(rt->instantiate(extraTemplate), nullptr) << extraTemplate;
    }
    for (engine::SceneObject* root : rt->roots()) showAll(*root);
    frames(3);
    int checked = 0;
    for (const engine::UiElement& e : ui.elements()) {
      if (!e.text || !e.text->isActiveAndEnabled() || e.text->text.empty()) continue;
      const engine::UiSystem::LabelSetting s = ui.labelSetting(e);
      const std::string where = scene + ": " + e.object->path() + " \"" + s.shown + "\"";
      EXPECT_EQ(s.block.missing, 0) << where << " has characters the font lacks";
      if (e.rect.size().x >= 1.f && e.rect.size().y >= 1.f) {
        EXPECT_FALSE(s.block.overflows(e.rect))
            << where << " needs " << s.block.size.x << " x " << s.block.size.y << " px in a box of "
            << e.rect.size().x << " x " << e.rect.size().y << " at " << s.size << " px";
      }
      ++checked;
    }
    EXPECT_GT(checked, 0) << scene << " shows labels";
  }
};

TEST_P(TextsFit, MainMenu) { checkScene("MainMenu", "Exit Dialog"); }
TEST_P(TextsFit, Garage) { checkScene("Garage"); }
TEST_P(TextsFit, LevelSelection) { checkScene("LevelSelection"); }
TEST_P(TextsFit, GamePlay) { checkScene("GamePlay", "No Internet Panel"); }
TEST_P(TextsFit, ResultScreens) { checkScene("GameComplete", "Rate Us Dialog"); }
TEST_P(TextsFit, Options) { checkScene("Options"); }
TEST_P(TextsFit, Loading) { checkScene("Loading"); }

// Every text of the catalogue, not only those the scenes show now: the font learnt its characters.
TEST_P(TextsFit, TheFontHoldsEveryCharacterOfTheCatalogue) {
  open("MainMenu");
  frames(2);
  engine::Font& font = ui.font();
  ASSERT_TRUE(font.valid());
  std::size_t texts = 0;
  for (std::string_view t : catalogue().translations()) {
    const std::string text(t);
    for (std::size_t i = 0; i < text.size();) {
      const char32_t c = engine::nextCodepoint(text, i);
      if (c != U'\n') {
        EXPECT_TRUE(font.covers(c)) << "U+" << std::hex << static_cast<unsigned>(c) << " in " << text;
      }
    }
    ++texts;
  }
  EXPECT_EQ(texts, catalogue().size());
  if (GetParam().language != std::string("en")) {
    EXPECT_GT(texts, 100u);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFit,
                         ::testing::Values(Setting{"en", 1.f}, Setting{"en", 1.5f}, Setting{"de", 1.f},
                                           Setting{"de", 1.5f}, Setting{"ru", 1.f}, Setting{"ru", 1.5f}),
                         [](const ::testing::TestParamInfo<Setting>& i) {
                           return std::string(i.param.language) +
                                  (i.param.textScale > 1.f ? "Large" : "Normal");
                         });

}  // namespace
}  // namespace menu_test
