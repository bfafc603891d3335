/*
 * Feeds short scripts to the parser and checks the step that each kind of line becomes, or the
 * exact message that a wrong line gives. The result of parse tests false on failure, with the
 * reason in the error argument; on success it holds the steps in a list. Two tables drive most of
 * it, one of good lines and one of mistakes, and the tests at the end cover a file that cannot be
 * read and a script without steps.
 */
#include "game/devtools/input_script.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using Vantrel::Utilities::InputScript;
using Kind = Vantrel::Utilities::ScriptStep::Kind;

namespace {

// Fields that a kind of step does not use are listed as empty or 0 and are compared too, so the
// parser must leave them so.
struct StepCase {
  const char* name;
  const char* line;
  Kind kind;
  const char* argument;  // the step's name
  float seconds;
  float value;
};

// Cases print as their names, in test output and in ctest names.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class ScriptLine : public ::testing::TestWithParam<StepCase> {};

TEST_P(ScriptLine, ParsesIntoItsStep) {
  const StepCase& c = GetParam();
  std::string error;
  auto script =
      InputScript::parse(std::string("# a comment\n\n") + c.line + "   # trailing\n", "s.txt", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->steps.size(), 1u);
  const auto& s = script->steps[0];
  EXPECT_EQ(s.kind, c.kind);
  EXPECT_EQ(s.line, 3);
  EXPECT_EQ(s.name, c.argument);
  EXPECT_FLOAT_EQ(s.seconds, c.seconds);
  // Compares the first value only; for "tilt 0.3 0 -0.9" that is 0.3.
  EXPECT_FLOAT_EQ(s.values[0], c.value);
}

// A number at the end of a wait is its timeout and the words before it form the name, so
// "Canvas/Objective Screen/Card/OK 4" gives that path and 4 seconds. Without a number the timeout
// is 10 seconds. A screenshot takes the rest of its line whole, spaces included.
INSTANTIATE_TEST_SUITE_P(
    Steps, ScriptLine,
    ::testing::Values(
        StepCase{"Wait", "wait 2.5", Kind::Wait, "", 2.5f, 0.f},
        StepCase{"WaitScene", "wait-scene GamePlay", Kind::WaitScene, "GamePlay", 10.f, 0.f},
        StepCase{"WaitSceneTimeout", "wait-scene GamePlay 3", Kind::WaitScene, "GamePlay", 3.f, 0.f},
        StepCase{"WaitActiveWithSpaces", "wait-active Canvas/Objective Screen/Card/OK 4", Kind::WaitActive,
                 "Canvas/Objective Screen/Card/OK", 4.f, 0.f},
        StepCase{"Click", "click Canvas/Main Menu/Play", Kind::Click, "Canvas/Main Menu/Play", 0.f, 0.f},
        StepCase{"KeyPress", "key press w", Kind::Key, "w", 0.f, 0.f},
        StepCase{"KeyWithSpace", "key down left shift", Kind::Key, "left shift", 0.f, 0.f},
        StepCase{"Axis", "axis Horizontal -0.5", Kind::Axis, "Horizontal", 0.f, -0.5f},
        StepCase{"Tilt", "tilt 0.3 0 -0.9", Kind::Tilt, "", 0.f, 0.3f},
        StepCase{"PadButton", "pad down a", Kind::PadButton, "a", 0.f, 0.f},
        StepCase{"PadAxis", "pad axis righttrigger 1", Kind::PadAxis, "righttrigger", 0.f, 1.f},
        StepCase{"Screenshot", "screenshot out/menu 1.png", Kind::Screenshot, "out/menu 1.png", 0.f, 0.f},
        StepCase{"Quit", "quit", Kind::Quit, "", 0.f, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  const char* text;
  const char* error;  // the whole message, with the file and line
};

// Cases print as their names, in test output and in ctest names.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadScript : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadScript, NamesTheLineAndTheMistake) {
  std::string error;
  EXPECT_FALSE(InputScript::parse(GetParam().text, "qa.txt", error));
  // Compared in full, so changing the wording of a message means changing the table below.
  EXPECT_EQ(error, GetParam().error);
}

// A negative number, a word and infinity all get the same answer as a missing number, while a
// timeout of 0 has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadScript,
    ::testing::Values(
        BadCase{"UnknownStep", "wait 1\njump\n", "qa.txt:2: unknown step 'jump'"},
        BadCase{"WaitWithoutSeconds", "wait\n", "qa.txt:1: expected 'wait SECONDS'"},
        BadCase{"NegativeWait", "wait -1\n", "qa.txt:1: expected 'wait SECONDS'"},
        BadCase{"WaitNotANumber", "wait soon\n", "qa.txt:1: expected 'wait SECONDS'"},
        BadCase{"ZeroTimeout", "wait-scene Garage 0\n", "qa.txt:1: expected 'a timeout above 0 seconds'"},
        BadCase{"UnknownKey", "# keys\nkey press warp\n", "qa.txt:2: unknown key 'warp'"},
        BadCase{"KeyWithoutAction", "key w\n", "qa.txt:1: expected 'key down|up|press NAME'"},
        BadCase{"UnknownPadButton", "pad down z9\n", "qa.txt:1: unknown pad button 'z9'"},
        BadCase{"UnknownPadAxis", "pad axis wobble 1\n", "qa.txt:1: unknown pad axis 'wobble'"},
        BadCase{"TiltTwoNumbers", "tilt 1 2\n", "qa.txt:1: expected 'tilt X Y Z'"},
        BadCase{"AxisWithoutValue", "axis Horizontal\n", "qa.txt:1: expected 'axis NAME VALUE'"},
        BadCase{"ClickWithoutPath", "click\n", "qa.txt:1: expected 'click PATH'"},
        BadCase{"QuitWithWords", "quit now\n", "qa.txt:1: expected 'quit'"},
        BadCase{"InfiniteWait", "wait inf\n", "qa.txt:1: expected 'wait SECONDS'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputScriptFile, AMissingFileIsAnError) {
  std::string error;
  EXPECT_FALSE(InputScript::load("/nonexistent/qa.txt", error));
  // The message has no line number, because the failure comes before any line is read.
  EXPECT_EQ(error, "cannot read the script /nonexistent/qa.txt");
}

TEST(InputScriptFile, AnEmptyScriptHasNoSteps) {
  std::string error;
  auto script = InputScript::parse("# nothing to do\n\n   \n", "empty.txt", error);
  // Having no steps is a success, so a caller must test the result itself and not whether steps is
  // empty.
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(script->steps.empty());
}

}  // namespace
