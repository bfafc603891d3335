/*
 * Checks how the player's options are saved, read back, repaired and rebound, and how a graphics
 * preset is picked for a renderer. Options go from GameOptions through writeTo into a ConfigFile
 * and by save to disk; the fixture's load() takes the way back into a fresh object, so what it
 * returns comes from the file or the defaults. The fixture also captures the log, since a bad
 * value shows up as a warning while the read goes on. The binding and preset tests work in memory
 * and touch no file.
 */
#include "game/settings/game_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/config/config_file.h"
#include "engine/log/log_output.h"

namespace fs = std::filesystem;
using Vantrel::ControlScheme;
using Vantrel::GameOptions;
using Vantrel::GraphicsPreset;
using Vantrel::InputAction;
using Vantrel::ShadowQuality;

namespace {

// The process id in the folder name keeps test processes that run at the same time out of each
// other's files.
struct Options : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("tractor-options-" + std::to_string(::getpid()));
  fs::path file = dir / "options.toml";
  engine::LogCapture log;
  void SetUp() override {
    engine::LogOutput::setEcho(false);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    engine::LogOutput::setEcho(true);
  }
  void write(const std::string& text) { std::ofstream(file) << text; }
  std::string read() {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Starts from the defaults and lays the file over them, so a value that is missing or refused
  // keeps its default.
  GameOptions load() {
    GameOptions o;
    o.readFrom(engine::ConfigFile::load(file));
    return o;
  }
  int warnings() const {
    int n = 0;
    for (const engine::LogEntry& e : log.entries()) n += e.type == engine::LogType::Warning;
    return n;
  }
};

TEST_F(Options, EveryOptionChangedSurvivesAWriteAndARead) {
  GameOptions o;
  o.sound = {0.5f, 0.25f, 0.75f, 0.4f, true};
  // The preset goes first because it sets the render scale and the shadows; applied later, it
  // would overwrite the values chosen below. Custom then stands for the mix, and reading it back
  // must not replace those values with a preset's.
  o.applyPreset(GraphicsPreset::Medium);
  o.graphics.preset = GraphicsPreset::Custom;
  o.graphics.renderScale = 0.7f;
  o.graphics.shadows = ShadowQuality::Off;
  o.graphics.msaa = 2;
  o.graphics.fog = false;
  o.graphics.snow = false;
  o.graphics.fullscreen = true;
  o.graphics.windowWidth = 1920;
  o.graphics.windowHeight = 1080;
  o.graphics.vsync = false;
  o.graphics.frameCap = 144;
  o.controls.scheme = ControlScheme::Wheel;
  o.controls.steeringSensitivity = 1.5f;
  o.controls.deadZone = 0.3f;
  o.controls.invertSteering = true;
  o.bindKey(InputAction::Throttle, "Up");
  o.bindPad(InputAction::Confirm, "x");
  o.camera = {12.f, 5.f, 3.f};
  engine::ConfigFile f;
  o.writeTo(f);
  ASSERT_TRUE(f.save(file));

  GameOptions back = load();
  EXPECT_EQ(warnings(), 0);
  EXPECT_EQ(back.sound.master, 0.5f);
  EXPECT_EQ(back.sound.effects, 0.25f);
  EXPECT_EQ(back.sound.engine, 0.75f);
  EXPECT_EQ(back.sound.music, 0.4f);
  EXPECT_TRUE(back.sound.mute);
  EXPECT_EQ(back.graphics.preset, GraphicsPreset::Custom);
  EXPECT_FLOAT_EQ(back.graphics.renderScale, 0.7f);
  EXPECT_EQ(back.graphics.shadows, ShadowQuality::Off);
  EXPECT_EQ(back.graphics.msaa, 2);
  EXPECT_FALSE(back.graphics.fog);
  EXPECT_FALSE(back.graphics.snow);
  EXPECT_TRUE(back.graphics.fullscreen);
  EXPECT_EQ(back.graphics.windowWidth, 1920);
  EXPECT_EQ(back.graphics.windowHeight, 1080);
  EXPECT_FALSE(back.graphics.vsync);
  EXPECT_EQ(back.graphics.frameCap, 144);
  EXPECT_EQ(back.controls.scheme, ControlScheme::Wheel);
  EXPECT_FLOAT_EQ(back.controls.steeringSensitivity, 1.5f);
  EXPECT_FLOAT_EQ(back.controls.deadZone, 0.3f);
  EXPECT_TRUE(back.controls.invertSteering);
  EXPECT_EQ(back.controls.keys, o.controls.keys);
  EXPECT_EQ(back.controls.pad, o.controls.pad);
  EXPECT_EQ(back.camera.distance, 12.f);
  EXPECT_EQ(back.camera.height, 5.f);
  EXPECT_EQ(back.camera.swing, 3.f);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp" + std::to_string(::getpid())))
      << "no temporary file is left";
}

TEST_F(Options, AHandBrokenFileWarnsPerBadValueKeepsTheValidLinesAndItsUnknownKeys) {
  write(R"([sound]
master = 0.4
effects = loud
engine = 3.5
mute = "yes"

[graphics]
preset = "ultra"
window_width = 1600
msaa = 3

[camera]
distance = 10
height = 
# a comment stays harmless
swing = 2

[mods]
horn = "moo"
)");
  // The damage is of two kinds: `effects` and `height` cannot be parsed at all, while the others
  // parse but have a wrong type, range or name. Each costs its own option and no more, so msaa = 3
  // falls back to 0 and window_width beside it is kept. The unknown key under [mods] causes no
  // warning.
  GameOptions o = load();
  EXPECT_EQ(o.sound.master, 0.4f) << "a valid line before a bad one";
  EXPECT_EQ(o.sound.effects, 1.f);
  EXPECT_EQ(o.sound.engine, 0.8f) << "out of range: the default";
  EXPECT_FALSE(o.sound.mute) << "the wrong type: the default";
  EXPECT_EQ(o.graphics.preset, GraphicsPreset::High);
  EXPECT_EQ(o.graphics.windowWidth, 1600);
  EXPECT_EQ(o.graphics.msaa, 0);
  EXPECT_EQ(o.camera.distance, 10.f);
  EXPECT_EQ(o.camera.height, 4.f);
  EXPECT_EQ(o.camera.swing, 2.f) << "a line after a bad one";
  // effects, height (two unparsable lines), engine, mute, preset, msaa.
  EXPECT_EQ(warnings(), 6);
  EXPECT_TRUE(log.contains("options.toml:3"));

  // Writing back repairs the bad values and keeps what this version does not know.
  engine::ConfigFile f = engine::ConfigFile::load(file);
  // The options are written into the file as loaded, not into an empty one, because the loaded
  // file is what still holds the [mods] section.
  o.writeTo(f);
  ASSERT_TRUE(f.save(file));
  const std::string text = read();
  // The writer puts strings in single quotes, so the text looked for differs from the "moo" that
  // was read.
  EXPECT_NE(text.find("horn = 'moo'"), std::string::npos) << text;
  // Both loads of the broken file have left warnings in the capture; they must go before the
  // repaired file is judged.
  log.clear();
  GameOptions again = load();
  EXPECT_EQ(warnings(), 0) << text;
  EXPECT_EQ(again.graphics.windowWidth, 1600);
}

TEST_F(Options, AFileThatCannotBeReplacedLeavesTheOldOneWhole) {
  write("[sound]\nmaster = 0.3\n");
  // A folder where the temporary file would go: the write fails even for a user who may write anywhere.
  fs::create_directories(file.string() + ".tmp" + std::to_string(::getpid()));
  GameOptions o;
  o.sound.master = 0.9f;
  engine::ConfigFile f;
  o.writeTo(f);
  EXPECT_FALSE(f.save(file));
  EXPECT_TRUE(log.contains("cannot write"));
  EXPECT_EQ(load().sound.master, 0.3f);
}

TEST(OptionsBinding, ABoundKeyMovesAwayFromTheActionThatHadIt) {
  GameOptions o;
  const std::string throttle = o.controls.keys[static_cast<std::size_t>(InputAction::Throttle)];
  // Bindings are swapped, not cleared: the brake takes W from the throttle, which gets the brake's
  // former S, so neither is left without a key. The result names the action that gave way and is
  // empty when none did, as with F for the handbrake below.
  std::optional<InputAction> displaced = o.bindKey(InputAction::Brake, throttle);
  ASSERT_TRUE(displaced.has_value());
  EXPECT_EQ(*displaced, InputAction::Throttle);
  EXPECT_EQ(o.controls.keys[static_cast<std::size_t>(InputAction::Brake)], throttle);
  EXPECT_EQ(o.controls.keys[static_cast<std::size_t>(InputAction::Throttle)], "S") << "it takes the old key";
  EXPECT_TRUE(o.keyConflicts().empty());
  EXPECT_FALSE(o.bindKey(InputAction::Handbrake, "F").has_value());
}

TEST(OptionsBinding, OnlyActionsLiveAtTheSameTimeGiveWay) {
  GameOptions o;
  // The menus are never open while driving: W may move the focus up and drive.
  EXPECT_FALSE(o.bindKey(InputAction::MenuUp, "W").has_value());
  EXPECT_EQ(o.controls.keys[static_cast<std::size_t>(InputAction::Throttle)], "W");
  EXPECT_TRUE(o.keyConflicts().empty());
  // Back works everywhere: giving its key to the throttle swaps them.
  EXPECT_EQ(o.bindKey(InputAction::Throttle, "Escape"), InputAction::Back);
  EXPECT_EQ(o.controls.keys[static_cast<std::size_t>(InputAction::Back)], "W");
  EXPECT_EQ(o.bindPad(InputAction::Confirm, "b"), InputAction::Back);
  EXPECT_EQ(o.controls.pad[static_cast<std::size_t>(InputAction::Back)], "a");

  // A swap can hand the displaced action a key a third one has (W moved the focus up, and back works in the
  // menus too), and a hand-edited file can give two live actions one key: both show as conflicts.
  o.controls.keys[static_cast<std::size_t>(InputAction::Brake)] = "W";
  using Pair = std::pair<InputAction, InputAction>;
  // Three actions now hold W, yet Brake and MenuUp do not form a pair, as those two are not live
  // together. The throttle has had Escape since the swap and does not appear.
  EXPECT_EQ(o.keyConflicts(), (std::vector<Pair>{{InputAction::Brake, InputAction::Back},
                                                 {InputAction::MenuUp, InputAction::Back}}));
  o.resetBindings();
  EXPECT_TRUE(o.keyConflicts().empty());
  EXPECT_TRUE(o.padConflicts().empty());
  EXPECT_EQ(o.controls.keys, GameOptions::Controls::defaultKeys());
}

struct RendererCase {
  const char* renderer;
  GraphicsPreset preset;
};

class FirstStart : public ::testing::TestWithParam<RendererCase> {};

TEST_P(FirstStart, SoftwareDriversStartOnTheLowPreset) {
  EXPECT_EQ(GameOptions::presetForRenderer(GetParam().renderer), GetParam().preset);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, FirstStart,
    ::testing::Values(RendererCase{"llvmpipe (LLVM 15.0.6, 256 bits)", GraphicsPreset::Low},
                      RendererCase{"softpipe", GraphicsPreset::Low},
                      RendererCase{"Mesa Intel(R) UHD Graphics 620", GraphicsPreset::High},
                      RendererCase{"AMD Radeon RX 6600", GraphicsPreset::High}),
    [](const auto& info) {
      // Test names may not hold the spaces and brackets of the driver strings, so they are made
      // from the index. The first two entries must stay the software drivers, or the names would
      // mislead.
      return std::string(info.index < 2 ? "Software" : "Hardware") + std::to_string(info.index);
    });

}  // namespace

namespace {

TEST(Presets, SoftwareDriversKeepTheFullViewInEveryPreset) {
  // Stretching a smaller view costs a driver that draws on the processor more than it saves (see
  // bench/options_preset_bench.cpp), so only graphics cards get the smaller views.
  for (bool software : {false, true}) {
    GameOptions o;
    // The flag is set before a preset is applied, because applyPreset uses it to choose the scale:
    // Low gives 0.6 on a graphics card but 1 with a software driver. The shadows do not depend on
    // it. The three presets run on one object, so each has to overwrite what the one before it
    // left.
    o.graphics.softwareDriver = software;
    o.applyPreset(GraphicsPreset::Low);
    EXPECT_EQ(o.graphics.renderScale, software ? 1.f : 0.6f);
    EXPECT_EQ(o.graphics.shadows, ShadowQuality::Off);
    o.applyPreset(GraphicsPreset::Medium);
    EXPECT_EQ(o.graphics.renderScale, software ? 1.f : 0.8f);
    o.applyPreset(GraphicsPreset::High);
    EXPECT_EQ(o.graphics.renderScale, 1.f);
    EXPECT_EQ(o.graphics.shadows, ShadowQuality::High);
  }
}

}  // namespace
