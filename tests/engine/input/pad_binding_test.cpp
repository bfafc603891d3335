// Rebindable pad controls, the stick dead zone and the steering response on SDL's virtual game
// controllers, and pad mappings read from a controller database file, all through SDL's own queue.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "tests/engine/input/virtual_pad.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_pads::GamepadTest;
using testing_pads::VirtualPad;

// value() throws on a name that fromName() does not know, so a misspelt control fails the test
// instead of quietly binding nothing.
PadControl pad(const char* name) { return PadControl::fromName(name).value(); }
// The first part of the binding stays empty, which leaves the pad controls as its only sources.
Binding padOnly(std::vector<PadControl> controls) { return Binding{{}, std::move(controls)}; }

// Starts each test with one pad already open. The pad is a member and so is built before SetUp()
// runs; the frame there lets the input layer find it.
class PadBindingTest : public GamepadTest {
 protected:
  void SetUp() override {
    GamepadTest::SetUp();
    // A fatal failure in SetUp() makes googletest skip the test body, so no test runs without its
    // pad.
    ASSERT_NE(pad_.joystick, nullptr) << SDL_GetError();
    frame();
    ASSERT_EQ(input_.gamepadCount(), 1);
    // Drops what was logged while connecting, so tests that count entries see only their own.
    logs_.clear();
  }
  VirtualPad pad_;
};

// Setting a binding replaces the default one and does not add to it.
TEST_F(PadBindingTest, AReboundPadButtonPressesTheButtonAndTheOldOneNoLonger) {
  input_.setButtonBinding("Submit", padOnly({pad("y")}));
  pad_.press(SDL_CONTROLLER_BUTTON_Y, true);
  frame();
  EXPECT_TRUE(input_.buttonDown("Submit"));
  frame();
  EXPECT_FALSE(input_.buttonDown("Submit"));
  EXPECT_TRUE(input_.buttonHeld("Submit"));
  // Y goes up and A goes down in the same frame, so a "Submit" still tied to A would show as
  // pressed here.
  pad_.press(SDL_CONTROLLER_BUTTON_Y, false);
  pad_.press(SDL_CONTROLLER_BUTTON_A, true);
  frame();
  EXPECT_TRUE(input_.gamepadButtonDown(SDL_CONTROLLER_BUTTON_A)) << "the pad reports A";
  EXPECT_FALSE(input_.buttonDown("Submit")) << "but A submits no more";
  EXPECT_FALSE(input_.buttonHeld("Submit"));

  pad_.press(SDL_CONTROLLER_BUTTON_X, true);
  pad_.press(SDL_CONTROLLER_BUTTON_B, true);
  frame();
  EXPECT_TRUE(input_.buttonHeld("Handbrake")) << "unchanged bindings keep their defaults";
  EXPECT_TRUE(input_.backPressed());
}

// A trigger or half of a stick acts as a button that is down beyond half its travel. Crossing that
// point gives the edge: 0.45 is up, 0.7 is a press, 0.9 only holds, 0.3 lets go and 0.8 presses
// again.
TEST_F(PadBindingTest, AnAxisHalfIsAButtonPastHalfItsTravel) {
  input_.setButtonBinding("Pause", padOnly({pad("righttrigger")}));
  input_.setButtonBinding("UI Left", padOnly({pad("leftx-")}));
  const auto trigger = [&](float travel) {
    pad_.push(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, travel);
    frame();
  };
  trigger(0.45f);
  EXPECT_FALSE(input_.buttonHeld("Pause"));
  trigger(0.7f);
  EXPECT_TRUE(input_.buttonDown("Pause"));
  trigger(0.9f);
  EXPECT_FALSE(input_.buttonDown("Pause")) << "pushing further is no new press";
  EXPECT_TRUE(input_.buttonHeld("Pause"));
  trigger(0.3f);
  EXPECT_FALSE(input_.buttonHeld("Pause"));
  trigger(0.8f);
  EXPECT_TRUE(input_.buttonDown("Pause")) << "back under half and out again is a new press";

  pad_.push(SDL_CONTROLLER_AXIS_LEFTX, 0.9f);
  // "leftx-" names the left half of the stick alone, so a push of 0.9 to the right must not count
  // for it.
  frame();
  EXPECT_FALSE(input_.buttonHeld("UI Left")) << "the other half of the stick";
  pad_.push(SDL_CONTROLLER_AXIS_LEFTX, -0.9f);
  frame();
  EXPECT_TRUE(input_.buttonDown("UI Left"));
  // The stick is at -0.9 and the trigger at 0.8 at this moment, so both bindings are held until
  // the pad goes.
  pad_.unplug();
  frame();
  EXPECT_FALSE(input_.buttonHeld("UI Left")) << "a pad pulled out holds nothing";
  EXPECT_FALSE(input_.buttonHeld("Pause"));
}

TEST_F(PadBindingTest, ReboundPadAxesSteerAndDrive) {
  input_.setAxisBinding("Horizontal", padOnly({pad("rightx+")}), padOnly({pad("rightx-")}));
  input_.setAxisBinding("Vertical", padOnly({pad("dpup")}), padOnly({pad("dpdown")}));
  // Both default controls are pushed all the way, and neither may move an axis that is now bound
  // to something else.
  pad_.push(SDL_CONTROLLER_AXIS_LEFTX, 1.f);
  pad_.push(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.f);
  frame();
  EXPECT_EQ(input_.axisRaw("Horizontal"), 0.f) << "the left stick steers no more";
  EXPECT_EQ(input_.axisRaw("Vertical"), 0.f) << "the trigger drives no more";
  // A stick bound to an axis stays analogue, -(0.6 - 0.2) / 0.8 = -0.5, while a button gives the
  // full -1.
  pad_.push(SDL_CONTROLLER_AXIS_RIGHTX, -0.6f);
  pad_.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  frame();
  EXPECT_NEAR(input_.axisRaw("Horizontal"), -0.5f, 0.01f) << "after the dead zone, still analogue";
  EXPECT_EQ(input_.axisRaw("Vertical"), -1.f);
}

// Both triggers full cancel out; the stick pushed up against the brake trigger: the larger wins.
TEST_F(PadBindingTest, DefaultVerticalPairsTheStickAndTheTriggers) {
  pad_.push(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.f);
  pad_.push(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.f);
  frame();
  EXPECT_EQ(input_.axisRaw("Vertical"), 0.f);
  // The brake trigger is still full from above. The stick's 0.5 forward loses to the brake's 1, so
  // the axis reads -1 and not the sum, -0.5.
  pad_.push(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.f);
  pad_.push(SDL_CONTROLLER_AXIS_LEFTY, -0.6f);
  frame();
  EXPECT_FLOAT_EQ(input_.axisRaw("Vertical"), -1.f);
  // With the brake let go, the stick that was there all along shows through.
  pad_.push(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.f);
  frame();
  EXPECT_NEAR(input_.axisRaw("Vertical"), 0.5f, 0.01f);
}

struct ZoneCase {
  const char* name;
  float zone;
  SDL_GameControllerAxis axis;
  float pushed;    // fraction of full travel the pad reports
  float expected;  // what the game reads
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class StickDeadZone : public PadBindingTest, public ::testing::WithParamInterface<ZoneCase> {};

// gamepadAxis() and the steering axis must agree, so the left stick is checked in both places.
TEST_P(StickDeadZone, BelowItReadsZeroAndAboveItIsRescaled) {
  const ZoneCase& c = GetParam();
  input_.setStickDeadZone(c.zone);
  EXPECT_FLOAT_EQ(input_.stickDeadZone(), c.zone);
  pad_.push(c.axis, c.pushed);
  frame();
  EXPECT_NEAR(input_.gamepadAxis(c.axis), c.expected, 0.01f);
  if (c.axis == SDL_CONTROLLER_AXIS_LEFTX) {
    EXPECT_NEAR(input_.axisRaw("Horizontal"), c.expected, 0.01f);
  }
}

// A stick reads (pushed - zone) / (1 - zone): with a zone of 0.3, 0.65 gives 0.35 / 0.7 = 0.5.
// Full travel reaches 1 even with the widest zone, 0.1 / 0.1. The trigger row reads the same as it
// does with the default stick zone.
INSTANTIATE_TEST_SUITE_P(
    Pads, StickDeadZone,
    ::testing::Values(ZoneCase{"WideZoneHidesASmallPush", 0.3f, SDL_CONTROLLER_AXIS_LEFTX, 0.25f, 0.f},
                      ZoneCase{"WideZoneRescalesTheRest", 0.3f, SDL_CONTROLLER_AXIS_LEFTX, 0.65f, 0.5f},
                      ZoneCase{"NoZonePassesEverything", 0.f, SDL_CONTROLLER_AXIS_LEFTX, 0.1f, 0.1f},
                      ZoneCase{"HalfZoneLeft", 0.5f, SDL_CONTROLLER_AXIS_LEFTX, -0.75f, -0.5f},
                      ZoneCase{"LargestZoneFullPush", 0.9f, SDL_CONTROLLER_AXIS_LEFTX, 1.f, 1.f},
                      ZoneCase{"RightStickToo", 0.5f, SDL_CONTROLLER_AXIS_RIGHTY, 0.4f, 0.f},
                      // The triggers keep their own small dead zone.
                      ZoneCase{"TriggerKeepsItsOwn", 0.5f, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.525f, 0.5f}),
    [](const ::testing::TestParamInfo<ZoneCase>& i) { return std::string(i.param.name); });

// Each bad value leaves one log entry, three in all. Finite values are moved to the nearer end of
// the range.
TEST_F(PadBindingTest, ADeadZoneOutOfRangeIsClampedAndNotANumberIsRefused) {
  input_.setStickDeadZone(0.95f);
  EXPECT_FLOAT_EQ(input_.stickDeadZone(), Input::kMaxStickDeadZone);
  input_.setStickDeadZone(-0.1f);
  EXPECT_FLOAT_EQ(input_.stickDeadZone(), 0.f);
  // NaN compares false with everything, so a plain range check can let it through. It is refused,
  // and the zone stays at the 0 set just before.
  input_.setStickDeadZone(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(input_.stickDeadZone(), 0.f);
  EXPECT_EQ(logs_.entries().size(), 3u);
  EXPECT_TRUE(logs_.contains("stick dead zone"));
}

struct StickResponseCase {
  const char* name;
  float sensitivity;
  bool inverted;
  float pushed;    // left stick x, fraction of travel (0.6 reads 0.5 after the dead zone)
  float expected;  // "Horizontal"
};

void PrintTo(const StickResponseCase& c, std::ostream* os) { *os << c.name; }

class StickResponse : public PadBindingTest, public ::testing::WithParamInterface<StickResponseCase> {};

// The dead zone comes first, then the sensitivity, the clamp to full lock and the inversion. An
// injected value skips all of that.
TEST_P(StickResponse, ScalesClampsAndInvertsTheStickButNotAnInjectedValue) {
  const StickResponseCase& c = GetParam();
  input_.setAxisResponse("Horizontal", c.sensitivity, c.inverted);
  pad_.push(SDL_CONTROLLER_AXIS_LEFTX, c.pushed);
  frame();
  EXPECT_NEAR(input_.axisRaw("Horizontal"), c.expected, 0.01f);
  EXPECT_NEAR(input_.axis("Horizontal"), c.expected, 0.01f) << "the stick is never smoothed";
  // The response set above is still in force; half sensitivity, inverted, would turn this 0.3 into
  // -0.15.
  input_.injectAxis("Horizontal", 0.3f);
  EXPECT_FLOAT_EQ(input_.axisRaw("Horizontal"), 0.3f) << "the autoplay driver steers as it asks";
}

// "HalfInverted" goes 0.6 to 0.5, times 0.5 is 0.25, inverted is -0.25. Doubling a full push gives
// -2, which is clamped to -1. Inside the dead zone there is 0 to scale, so even a sensitivity of 3
// does not bring the noise back.
INSTANTIATE_TEST_SUITE_P(
    Pads, StickResponse,
    ::testing::Values(StickResponseCase{"Default", 1.f, false, 0.6f, 0.5f},
                      StickResponseCase{"Double", 2.f, false, 0.6f, 1.f},
                      StickResponseCase{"DoubleNeverPastFullLock", 2.f, false, -1.f, -1.f},
                      StickResponseCase{"HalfInverted", 0.5f, true, 0.6f, -0.25f},
                      StickResponseCase{"InvertedFullLeft", 1.f, true, -1.f, 1.f},
                      StickResponseCase{"InsideTheDeadZoneStaysZero", 3.f, false, 0.15f, 0.f}),
    [](const ::testing::TestParamInfo<StickResponseCase>& i) { return std::string(i.param.name); });

// Reports an edge and not a held control, which suits a screen that waits for the player to press
// the control to bind.
TEST_F(PadBindingTest, FirstPadControlDownIsTheFirstThatWentDownThisFrame) {
  EXPECT_EQ(input_.firstPadControlDown(), std::nullopt);
  pad_.press(SDL_CONTROLLER_BUTTON_X, true);
  frame();
  EXPECT_EQ(input_.firstPadControlDown(), pad("x"));
  frame();
  EXPECT_EQ(input_.firstPadControlDown(), std::nullopt) << "held on is no new press";
  pad_.push(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.4f);
  frame();
  EXPECT_EQ(input_.firstPadControlDown(), std::nullopt) << "a trigger under half its travel";
  pad_.push(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.9f);
  frame();
  EXPECT_EQ(input_.firstPadControlDown(), pad("lefttrigger"));
  // The left trigger is still at 0.9, but it went down in an earlier frame, so the stick is what
  // gets reported. Up is the negative half, hence "lefty-".
  pad_.push(SDL_CONTROLLER_AXIS_LEFTY, -0.8f);
  frame();
  ASSERT_TRUE(input_.firstPadControlDown().has_value());
  EXPECT_EQ(input_.firstPadControlDown()->name(), "lefty-");

  // Two in one frame: the first event wins.
  input_.beginFrame();
  // These two events are built by hand and passed in directly, which fixes which comes first.
  SDL_Event button{};
  button.type = SDL_CONTROLLERBUTTONDOWN;
  // The events must carry the instance id of the pad that drives.
  button.cbutton.which = pad_.id;
  button.cbutton.button = SDL_CONTROLLER_BUTTON_START;
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.which = pad_.id;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
  axis.caxis.value = 32767;
  input_.handleEvent(button);
  input_.handleEvent(axis);
  EXPECT_EQ(input_.firstPadControlDown(), pad("start"));
  // Losing the race for first place does not lose the press: the stick half still counts as down.
  EXPECT_TRUE(input_.padControlDown(pad("rightx+")));
}

// ---- controller mappings ----

class MappingFile {
 public:
  // Binary mode keeps line ends and odd bytes as given. The stream is a temporary, so the file is
  // written and closed by the end of this statement, before anyone reads it.
  explicit MappingFile(const std::string& text) {
    fs::create_directories(dir_);
    std::ofstream(path_, std::ios::binary) << text;
  }
  // Passing an error code keeps remove_all() from throwing on a filesystem error inside a
  // destructor. Removing the whole folder also covers tests that deleted the file or put something
  // else in its place.
  ~MappingFile() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  const fs::path& path() const { return path_; }
  const fs::path& dir() const { return dir_; }

 private:
  // The process id separates test programs running at the same time, and the object's address
  // separates two files alive in one process.
  static fs::path uniqueDir(const void* owner) {
    std::string name = "pad-mappings-";
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(reinterpret_cast<std::uintptr_t>(owner));
    return fs::temp_directory_path() / name;
  }
  // Has to be declared before path_, because members are initialised in order of declaration and
  // path_ is built from it.
  fs::path dir_ = uniqueDir(this);
  fs::path path_ = dir_ / "gamecontrollerdb.txt";
};

// Writes one line in SDL's mapping format, with A on the joystick's button 2 and B on button 0.
// The platform is the one the test runs on, since SDL skips lines for other platforms.
std::string mappingLine(const std::string& guid, const char* name) {
  std::string line = guid;
  line += ',';
  line += name;
  line += ",a:b2,b:b0,leftx:a0,lefty:a1,platform:";
  line += SDL_GetPlatform();
  line += ",\n";
  return line;
}

// A joystick without a mapping is not a game controller to SDL and is not counted. Loading the
// file has to turn it into one while it stays plugged in.
TEST_F(GamepadTest, AMappingFileTurnsAPlainJoystickIntoAPadThatDrives) {
  VirtualPad stick("Plain Stick", 0x1209, 0x7a01, 2, 4);
  ASSERT_NE(stick.joystick, nullptr) << SDL_GetError();
  frame();
  ASSERT_FALSE(SDL_IsGameController(stick.device())) << "SDL must not know this joystick already";
  EXPECT_EQ(input_.gamepadCount(), 0);

  const MappingFile file("# pads SDL does not know\n\n" + mappingLine(stick.guid(), "Field Pad"));
  // The comment and the blank line do not count; one mapping was added.
  EXPECT_EQ(input_.loadControllerMappings(file.path()), 1);
  frame();
  ASSERT_EQ(input_.gamepadCount(), 1) << "the joystick shows up as a game controller";
  EXPECT_TRUE(logs_.contains("game controller 'Field Pad' connected"));

  // Presses the joystick's own button number 2, which the mapping line above ties to A.
  stick.press(2, true);
  stick.push(SDL_CONTROLLER_AXIS_LEFTX, -1.f);
  frame();
  EXPECT_TRUE(input_.buttonDown("Submit")) << "its button 2 is the pad's A";
  EXPECT_FLOAT_EQ(input_.axisRaw("Horizontal"), -1.f);
  stick.press(0, true);
  frame();
  EXPECT_TRUE(input_.backPressed()) << "its button 0 is the pad's B";
  // One more frame, to show that the pad is not opened a second time.
  frame();
  EXPECT_EQ(input_.gamepadCount(), 1) << "announced once";
}

// The order is the point: the joystick is there first, then the file is loaded, then
// startGamepads() runs. The test therefore sets up its own Input instead of using the fixture.
TEST(ControllerMappings, AFileLoadedBeforeTheGamepadsStartMapsThePadsAlreadyPluggedIn) {
  LogOutput::setEcho(false);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  {
    // The inner block destroys the Input and the virtual pad before the joystick subsystem they
    // rely on is shut down.
    VirtualPad stick("Barn Stick", 0x1209, 0x7a02, 2, 4);
    ASSERT_NE(stick.joystick, nullptr) << SDL_GetError();
    const MappingFile file(mappingLine(stick.guid(), "Barn Pad"));
    Input input;
    LogCapture logs;
    EXPECT_EQ(input.loadControllerMappings(file.path()), 1);
    ASSERT_TRUE(input.startGamepads());
    for (int frames = 0; frames < 2; ++frames) {
      input.beginFrame();
      SDL_Event e;
      while (SDL_PollEvent(&e) != 0) input.handleEvent(e);
    }
    EXPECT_EQ(input.gamepadCount(), 1);
    EXPECT_TRUE(logs.contains("game controller 'Barn Pad' connected"));
  }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  LogOutput::setEcho(true);
}

struct FileCase {
  const char* name;
  std::optional<std::string> text;  // none: no file at all
  // The number of mappings taken from the file, or -1 when it is refused.
  int added;
  bool warns;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class MappingFiles : public GamepadTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(MappingFiles, CountWhatTheyAddAndWarnOnceNamingTheFile) {
  const FileCase& c = GetParam();
  // A missing file is made by writing an empty one and deleting it, so the folder exists but the
  // path names nothing.
  const MappingFile file(c.text.value_or(""));
  if (!c.text) fs::remove(file.path());
  EXPECT_EQ(input_.loadControllerMappings(file.path()), c.added);
  // However many bad lines there are, a file gives one entry at most.
  EXPECT_EQ(logs_.entries().size(), c.warns ? 1u : 0u);
  if (c.warns) {
    EXPECT_TRUE(logs_.contains(file.path().string()));
  }
  frame();
  EXPECT_EQ(input_.gamepadCount(), 0) << "no pad is plugged in";
}

// The start of a program file: NULs, bytes that are no text, and commas and colons in odd places.
constexpr char kBinaryBytes[] =
    "\x7f"
    "ELF\x02\x01\x01\0\0\xff\xfe,\n\x01,,:";
// The length is given explicitly because a string built from the bare pointer would stop at the
// first NUL. The 1 taken off is the terminator that the compiler adds.
const std::string kBinary(kBinaryBytes, sizeof kBinaryBytes - 1);
const std::string kGoodLine = mappingLine("03000000ff1200000b7a000000000000", "Shed Pad");

// A missing or empty file, or one with only comments or lines for another platform, adds 0 without
// a warning. Bad lines with no good one give -1. A good line among bad ones is still taken and
// counted, with a warning.
INSTANTIATE_TEST_SUITE_P(
    Files, MappingFiles,
    ::testing::Values(FileCase{"Missing", std::nullopt, 0, false}, FileCase{"Empty", "", 0, false},
                      FileCase{"CommentsOnly", "# nothing here\n   \n#\n", 0, false},
                      FileCase{"OneGoodLine", kGoodLine, 1, false},
                      FileCase{"WindowsLineEnds",
                               "# pads\r\n" + kGoodLine.substr(0, kGoodLine.size() - 1) + "\r\n", 1, false},
                      FileCase{"AnotherPlatformOnly",
                               "03000000ff1200000c7a000000000000,Shed Pad,a:b0,platform:Windows,\n", 0,
                               false},
                      // SDL takes some junk lines as a mapping for a made-up pad; these are refused.
                      FileCase{"Junk", "hello,world,foo\nnot a mapping\n", -1, true},
                      FileCase{"BadGuid", "0300zz00ff1200000b7a000000000000,Shed Pad,a:b0,\n", -1, true},
                      FileCase{"NoControls", "03000000ff1200000b7a000000000000,Shed Pad,\n", -1, true},
                      FileCase{"Binary", kBinary, -1, true},
                      FileCase{"GoodAmongBad", "junk line\n" + kGoodLine + "more junk\n", 1, true}),
    [](const ::testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

// A path that exists but cannot be read as a file is an error, unlike a missing one, which adds 0
// without a warning.
TEST_F(GamepadTest, AFolderInPlaceOfTheFileIsUnreadable) {
  const MappingFile file("");
  EXPECT_EQ(input_.loadControllerMappings(file.dir()), -1);
  EXPECT_EQ(logs_.entries().size(), 1u);
  EXPECT_TRUE(logs_.contains("cannot read controller mappings"));
}

}  // namespace
TEST_F(GamepadTest, APadPluggedInAfterTheFileWasReadGetsItsMappingAsItArrives) {
  std::string guid;
  {
    // The same name and ids give the same GUID when it is plugged in again.
    VirtualPad probe("Late Stick", 0x1209, 0x7a03, 2, 4);
    ASSERT_NE(probe.joystick, nullptr) << SDL_GetError();
    // Read from a short-lived joystick, which is gone again before the file is loaded, so the
    // mapping has to wait for a device that is not there.
    guid = probe.guid();
  }
  frame();
  const MappingFile file("# a few pads\n" + mappingLine("03000000ff1200000b7a000000000000", "Shed Pad") +
                         mappingLine(guid, "Late Pad"));
  // Both lines count although neither pad is plugged in: the result is the number of mappings, not
  // of pads.
  EXPECT_EQ(input_.loadControllerMappings(file.path()), 2);
  frame();
  EXPECT_EQ(input_.gamepadCount(), 0);
  // Must match the probe above in name and ids; another GUID would not find the "Late Pad" line.
  VirtualPad stick("Late Stick", 0x1209, 0x7a03, 2, 4);
  ASSERT_NE(stick.joystick, nullptr) << SDL_GetError();
  frame();
  frame();
  ASSERT_EQ(input_.gamepadCount(), 1);
  EXPECT_TRUE(logs_.contains("game controller 'Late Pad' connected"));
  stick.press(2, true);
  frame();
  EXPECT_TRUE(input_.buttonDown("Submit")) << "its button 2 is the pad's A";
}

TEST_F(GamepadTest, AFifoOrADeviceInPlaceOfTheFileIsRefusedWithoutBlocking) {
  const MappingFile file("");
  // mkfifo() fails if the path already exists, so the plain file has to go first; the symlink
  // below needs the same.
  fs::remove(file.path());
  ASSERT_EQ(::mkfifo(file.path().c_str(), 0600), 0);
  EXPECT_EQ(input_.loadControllerMappings(file.path()), -1);  // an open for reading would wait for a writer
  fs::remove(file.path());
  fs::create_symlink("/dev/zero", file.path());
  EXPECT_EQ(input_.loadControllerMappings(file.path()), -1);  // a read to the end would never end
  // One entry for each of the two refusals.
  EXPECT_EQ(logs_.entries().size(), 2u);
  EXPECT_TRUE(logs_.contains("not a regular file"));
}

}  // namespace engine
