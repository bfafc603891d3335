// The game in a real X11 window (a virtual X server, Xvfb), as a desktop player runs it: the window follows
// the options screen's size and mode at once, and comes back at the next start as the player left it; a
// start the game refuses says why in a box when nobody reads the terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "dump_reading.h"
#include "engine/platform/data_folder.h"
#include "run_tractor.h"

namespace {

namespace fs = std::filesystem;

// A virtual X server on a display of its own for the length of a test.
struct VirtualScreen {
  int display = 0;
  pid_t pid = -1;

  explicit VirtualScreen(const char* size) {
    display = 60 + static_cast<int>(::getpid() % 200);
    const std::string name = std::string(":") + std::to_string(display);
    pid = ::fork();
    if (pid == 0) {
      const std::string screen = std::string(size) + "x24";
      ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The server is up once its socket is there.
    const fs::path socket = std::string("/tmp/.X11-unix/X") + std::to_string(display);
    for (int i = 0; i < 100 && !fs::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~VirtualScreen() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  bool up() const { return fs::exists(std::string("/tmp/.X11-unix/X") + std::to_string(display)); }
  std::string env() const {
    return std::string("DISPLAY=:") + std::to_string(display) + " SDL_VIDEODRIVER=x11";
  }
};

// Width and height of a PNG, from its header.
std::pair<int, int> pngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  auto word = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {word(16), word(20)};
}

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RealWindow, FollowsTheOptionsAtOnceAndOpensAsThePlayerLeftIt) {
  VirtualScreen screen("1600x900");
  ASSERT_TRUE(screen.up()) << "no virtual X server: tools/install-deps.sh installs xvfb";
  e2e::TempDir dir("tractor-real-window");
  const std::string env = screen.env() + " XDG_CONFIG_HOME=" + (dir.path / "config").string();
  const std::string data = std::string(" --data-dir ") + e2e::quoted(dir.path / "data");
  e2e::write(dir.path / "size.txt", R"(wait 0.5
click Options Panel/Screen/Card/Tabs/Graphics
wait 0.3
click Options Panel/Screen/Card/Pages/Graphics/graphics.window_size/Next
wait 0.5
screenshot )" + (dir.path / "resized.png").string() +
                                        R"(
key press f11
wait 1
screenshot )" + (dir.path / "fullscreen.png").string() +
                                        R"(
quit
)");
  e2e::Result r = e2e::runTractor(
      std::string("--scene Options") + data + " --script " + e2e::quoted(dir.path / "size.txt"), env,
      e2e::Window::AsGiven);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(pngSize(dir.path / "resized.png"), std::make_pair(1366, 768))
      << "the window took the new size at once";
  EXPECT_EQ(pngSize(dir.path / "fullscreen.png"), std::make_pair(1600, 900)) << "F11 filled the screen";
  const std::string options = readText(dir.path / "config/tractor/options.toml");
  EXPECT_NE(options.find("fullscreen = true"), std::string::npos) << options;
  EXPECT_NE(options.find("window_width = 1366"), std::string::npos) << options;

  // The next start opens fullscreen, as the player left it; --windowed wins for one run without a change.
  r = e2e::runTractor(
      "--scene Options --frames 20" + data + " --screenshot " + e2e::quoted(dir.path / "again.png"), env,
      e2e::Window::AsGiven);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(pngSize(dir.path / "again.png"), std::make_pair(1600, 900));
  r = e2e::runTractor(std::string("--scene Options --frames 20 --windowed") + data + " --screenshot " +
                          e2e::quoted(dir.path / "windowed.png"),
                      env, e2e::Window::AsGiven);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(pngSize(dir.path / "windowed.png"), std::make_pair(1366, 768));
  EXPECT_NE(readText(dir.path / "config/tractor/options.toml").find("fullscreen = true"), std::string::npos);
}

// Any text as one word for the shell, single quotes within it kept.
std::string shellWord(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The top-level windows on the screen, one line each with its title (xwininfo's tree).
std::string windowsOn(const VirtualScreen& screen) {
  return e2e::runCommand("DISPLAY=:" + std::to_string(screen.display) + " xwininfo -root -tree").output;
}

// A second game on a data folder another holds, started as a desktop menu starts it: no terminal on its
// output. The reason shows in a box, which stays until the player closes it; with a terminal attached the
// line there is enough and the game ends at once.
TEST(RealWindow, ARefusedStartShowsItsReasonInABoxOnlyWhenNoTerminalIsAttached) {
  VirtualScreen screen("800x600");
  ASSERT_TRUE(screen.up()) << "no virtual X server: tools/install-deps.sh installs xvfb";
  e2e::TempDir dir("tractor-refused");
  fs::create_directories(dir.path / "data");
  std::string why;
  bool heldByAnother = false;
  const auto running = engine::DataFolderLock::acquire(dir.path / "data", why, heldByAnother);
  ASSERT_NE(running, nullptr) << why;
  const std::string command = "exec env " + screen.env() +
                              " XDG_CONFIG_HOME=" + e2e::quoted(dir.path / "config") +
                              " XDG_STATE_HOME=" + e2e::quoted(dir.path / "state") + " " + TRACTOR_BINARY +
                              " --data-dir " + e2e::quoted(dir.path / "data");

  const fs::path output = dir.path / "output.txt";
  const pid_t game = ::fork();
  if (game == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool boxShown = false;
  for (int i = 0; i < 100 && !boxShown; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    boxShown = windowsOn(screen).find("\"Tractor cannot start\"") != std::string::npos;
  }
  // Still waiting for the player: the box holds the game until it is closed.
  int status = 0;
  EXPECT_EQ(::waitpid(game, &status, WNOHANG), 0) << "the game ended without waiting for the player";
  ::kill(game, SIGTERM);
  ::waitpid(game, &status, 0);
  const std::string printed = readText(output);
  EXPECT_TRUE(boxShown) << printed << "(a box needs the X server's core fonts: tools/install-deps.sh)";
  EXPECT_NE(printed.find("is in use by another game"), std::string::npos) << printed;

  // script(1) gives the game a terminal; a box would hold it until the time-out's status 124.
  const e2e::Result onTerminal =
      e2e::runCommand("timeout 20 script -qefc " + shellWord(command) + " /dev/null");
  EXPECT_EQ(onTerminal.status, 1) << onTerminal.output;
  EXPECT_NE(onTerminal.output.find("is in use by another game"), std::string::npos) << onTerminal.output;
}

}  // namespace
