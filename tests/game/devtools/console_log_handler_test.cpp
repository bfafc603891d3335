/*
 * Checks a console that mirrors the engine log into a text label, at two levels. The parametrised
 * cases call HandleLog on a bare console with no scene, to pin down what each log type adds under
 * each switch. The fixture loads a scene through a runtime and mostly logs through engine::Log, so
 * the path from log to console to label is covered too. Two texts are compared: text(), which is
 * what the console keeps, and the label's text, which is the newest part of it.
 */
#include "game/devtools/console_log_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/ui/widgets.h"
#include "tests/game/devtools/scenes.h"

using engine::LogType;
using Vantrel::ConsoleLogHandler;

namespace {

constexpr float kFrame = 1.f / 60.f;  // seconds per frame

// A scene with one console whose text box is a child label.
void consoleScene(engine::Runtime& rt, std::vector<std::shared_ptr<engine::SceneObject>>& roots) {
  // Only the console goes into the roots; the label enters the scene as its child. The console
  // holds a plain pointer to the label's Text, so the two need to live together.
  auto console = rt.newDetachedObject("Console");
  auto box = rt.newDetachedObject("Log");
  auto& text = box->addComponent<engine::Text>();
  console->addComponent<ConsoleLogHandler>().textBox = &text;
  console->attachDetachedChild(box);
  roots.push_back(console);
}

struct Console : ::testing::Test {
  engine::Context ctx;
  engine::Runtime rt{ctx};
  devtools_test::Scenes scenes;
  ConsoleLogHandler* console = nullptr;

  void SetUp() override {
    engine::LogOutput::setEcho(false);
    scenes.scenes["Startup"] = consoleScene;
    // The same builder serves both scenes, so changing from one to the other brings in a second
    // console.
    scenes.scenes["Menu"] = consoleScene;
    // Adds no objects, so a console found after loading it must have come over from an earlier
    // scene.
    scenes.scenes["Empty"] = [](engine::Runtime&, auto&) {};
    rt.setContentProvider(&scenes);
    ASSERT_TRUE(rt.loadSceneNow("Startup"));
    rt.tick(kFrame);
    // at(0) throws when no console was found, so a test never starts with a null console.
    console = rt.findAll<ConsoleLogHandler>().at(0);
  }
  void TearDown() override { engine::LogOutput::setEcho(true); }
  std::string shown() const { return console->textBox->text; }
};

struct EntryCase {
  const char* name;
  LogType type;
  bool printLog;
  bool printStackTrace;
  const char* expected;  // what the entry "boom" with the trace "at f()" adds
};

// Cases print as their names, in test output and in ctest names.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class ConsoleEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ConsoleEntry, AddsWhatItsTypeAndSwitchesSay) {
  const EntryCase& c = GetParam();
  ConsoleLogHandler console;
  // Goes in with the default switches. It shows that printing starts switched on and that the next
  // entry is appended: LogWithTrace ends as "before", "boom" and "at f()" on three lines.
  console.HandleLog("before", "", LogType::Log);
  console.printLog = c.printLog;
  console.printStackTrace = c.printStackTrace;
  console.HandleLog("boom", "at f()", c.type);
  EXPECT_EQ(console.text(), std::string("before\n") + c.expected);
}

// With printing on, a log or error adds its line, an exception only its trace, and a warning
// nothing even with traces on. Switching printLog off wins over printStackTrace, so the paused
// error leaves just "before".
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleEntry,
    ::testing::Values(EntryCase{"LogLine", LogType::Log, true, false, "boom\n"},
                      EntryCase{"ErrorInRed", LogType::Error, true, false, "<color=red>boom</color>\n"},
                      EntryCase{"WarningNever", LogType::Warning, true, false, ""},
                      EntryCase{"WarningNeverEvenWithTraces", LogType::Warning, true, true, ""},
                      EntryCase{"AssertAddsNoLine", LogType::Assert, true, false, ""},
                      EntryCase{"ExceptionWithoutTraces", LogType::Exception, true, false, ""},
                      EntryCase{"ExceptionOnlyItsTrace", LogType::Exception, true, true, "at f()\n"},
                      EntryCase{"LogWithTrace", LogType::Log, true, true, "boom\nat f()\n"},
                      EntryCase{"ErrorWithTrace", LogType::Error, true, true,
                                "<color=red>boom</color>\nat f()\n"},
                      EntryCase{"PausedIgnoresErrors", LogType::Error, false, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// No frame runs between the log calls and the check, so the label has to be updated within each
// call. Markup in a message passes through unchanged.
TEST_F(Console, MirrorsTheEngineLogIntoItsTextBox) {
  engine::Log::info("<color=yellow>Event:</color> PlayBtn");
  engine::Log::error("Timer Text Missing!!!");
  engine::Log::warning("not shown");
  EXPECT_EQ(shown(), "<color=yellow>Event:</color> PlayBtn\n<color=red>Timer Text Missing!!!</color>\n");
}

// The trace text depends on the call stack, so the test checks only that there is some and that
// the message is not in it.
TEST_F(Console, StackTracesComeFromTheLog) {
  console->toggleStackTrace(true);
  engine::Log::exception("thrown");
  EXPECT_FALSE(console->text().empty()) << "the engine's stack trace of the call";
  EXPECT_EQ(console->text().find("thrown"), std::string::npos) << "an exception adds only its trace";
}

// Entries that arrive during a pause are dropped, not queued, so resuming does not bring them
// back.
TEST_F(Console, PausedEntriesAreLostForGood) {
  console->toggleLogStatus(false);
  engine::Log::info("missed");
  console->toggleLogStatus(true);
  engine::Log::info("seen");
  EXPECT_EQ(shown(), "seen\n");
}

// This uses the component's enabled flag, not printLog: the console must stop listening when
// disabled and start again when enabled.
TEST_F(Console, ADisabledConsoleHearsNothing) {
  console->setEnabled(false);
  engine::Log::info("while off");
  console->setEnabled(true);
  engine::Log::info("on again");
  EXPECT_EQ(console->text(), "on again\n");
}

TEST_F(Console, ClearingEmptiesTheTextAndKeepsTheSwitches) {
  // Traces are off by default, so switching them on first lets the test notice a clear that resets
  // the switches.
  console->toggleStackTrace(true);
  engine::Log::info("one");
  console->clearTextArea();
  EXPECT_EQ(console->text(), "");
  EXPECT_EQ(shown(), "");
  EXPECT_TRUE(console->printLog);
  EXPECT_TRUE(console->printStackTrace);
}

TEST_F(Console, PastTenThousandCharactersItKeepsTheNewestEightThousand) {
  std::string all;
  bool cut = false;
  for (int i = 0; i < 200 && !cut; ++i) {
    std::string line = "line " + std::to_string(i) + " " + std::string(90, 'x');
    all += line + "\n";
    console->HandleLog(line, "", LogType::Log);
    if (all.size() > ConsoleLogHandler::kCutAbove) {
      cut = true;
      EXPECT_EQ(console->text().size(), ConsoleLogHandler::kKeepAfterCut);
      // The cut counts characters, not lines, so the kept text may begin in the middle of a line.
      EXPECT_EQ(console->text(), all.substr(all.size() - ConsoleLogHandler::kKeepAfterCut));
    } else {
      EXPECT_EQ(console->text(), all);
    }
  }
  EXPECT_TRUE(cut);
}

TEST_F(Console, ALongRunOfShortLinesKeepsTheNewestLines) {
  // The numbers and newlines come to 3890 characters, below the character limit, so only the line
  // limit acts. Keeping 400 of 1000 lines leaves 600 to 999.
  for (int i = 0; i < 1000; ++i) console->HandleLog(std::to_string(i), "", LogType::Log);
  const std::string& t = console->text();
  EXPECT_EQ(static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')), ConsoleLogHandler::kMaxLines);
  EXPECT_TRUE(t.ends_with("\n999\n"));
  EXPECT_TRUE(t.starts_with("600\n"));
}

TEST_F(Console, TheTextBoxShowsTheNewestLines) {
  console->visibleLines = 3;
  for (int i = 1; i <= 5; ++i) engine::Log::info("entry " + std::to_string(i));
  EXPECT_EQ(shown(), "entry 3\nentry 4\nentry 5\n");
  EXPECT_EQ(console->text().substr(0, 8), "entry 1\n") << "the console keeps more than it shows";
}

TEST_F(Console, OneConsoleServesTheWholeRun) {
  engine::Log::info("from the first scene");
  rt.loadScene("Menu");
  rt.tick(kFrame);
  rt.tick(kFrame);
  std::vector<ConsoleLogHandler*> all = rt.findAll<ConsoleLogHandler>();
  ASSERT_EQ(all.size(), 1u) << "the later console destroys itself";
  EXPECT_EQ(all[0], console);
  engine::Log::info("from the second scene");
  // The empty scene has no console of its own, so the one found afterwards is the one that was
  // kept.
  rt.loadScene("Empty");
  rt.tick(kFrame);
  ASSERT_EQ(rt.findAll<ConsoleLogHandler>().size(), 1u);
  EXPECT_EQ(console->text(), "from the first scene\nfrom the second scene\n")
      << "each line once: the duplicate was gone before the second line";
}

}  // namespace
