// The soak run: the real game under autoplay for a long stretch of game time (an hour unless
// TRACTOR_SOAK_SECONDS says otherwise), playing level after level with every scene switch in
// between, while its resident memory and open files are sampled once a second. The counters
// say whether either grows: rss_first_mb and fds_first once the first ten seconds have passed against
// rss_last_mb and fds_last at the end, and the peak of each.
//
//   build/default/bench/soak_bench                              # an hour of game time
//   TRACTOR_SOAK_SECONDS=300 build/default/bench/soak_bench     # five minutes

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kFrameSeconds = 0.0166;  // the fixed game step, in s
constexpr double kSettleSeconds = 10.0;   // wall time before the first sample counts, in s

double residentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0.0;
}

int openFiles(pid_t pid) {
  int count = 0;
  if (DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
    while (const dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(dir);
  }
  return count;
}

void BM_Soak(benchmark::State& state) {
  const char* configured = std::getenv("TRACTOR_SOAK_SECONDS");
  const double gameSeconds = configured ? std::strtod(configured, nullptr) : 3600.0;
  const long frames = static_cast<long>(gameSeconds / kFrameSeconds);
  const fs::path data = fs::temp_directory_path() / ("tractor-soak-" + std::to_string(::getpid()));
  const fs::path log = data / "soak.log";
  for (auto _ : state) {
    fs::remove_all(data);
    fs::create_directories(data);
    const std::string framesArg = std::to_string(frames);
    const std::string dataArg = data.string();
    std::vector<const char*> argv = {TRACTOR_BINARY,  "--headless", "--autoplay",      "--fixed-dt",
                                     "0.0166",        "--frames",   framesArg.c_str(), "--data-dir",
                                     dataArg.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawn(&pid, TRACTOR_BINARY, &actions, nullptr, const_cast<char* const*>(argv.data()),
                    environ) != 0) {
      state.SkipWithError("cannot start the game");
      return;
    }
    posix_spawn_file_actions_destroy(&actions);

    const auto start = std::chrono::steady_clock::now();
    double rssFirst = 0, rssLast = 0, rssPeak = 0;
    int fdsFirst = 0, fdsLast = 0, fdsPeak = 0, samples = 0;
    int waitStatus = 0;
    while (::waitpid(pid, &waitStatus, WNOHANG) == 0) {
      const double rss = residentMb(pid);
      const int fds = openFiles(pid);
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (rss > 0 && elapsed >= kSettleSeconds) {
        if (samples++ == 0) {
          rssFirst = rss;
          fdsFirst = fds;
        }
        rssLast = rss;
        fdsLast = fds;
      }
      rssPeak = std::max(rssPeak, rss);
      fdsPeak = std::max(fdsPeak, fds);
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    std::ifstream in(log);
    int wins = 0, switches = 0;
    for (std::string line; std::getline(in, line);) {
      wins += line.find("event 'LevelComplete'") != std::string::npos ? 1 : 0;
      switches += line.find("LoadingManager: next is") != std::string::npos ? 1 : 0;
    }
    state.counters["rss_first_mb"] = rssFirst;
    state.counters["rss_last_mb"] = rssLast;
    state.counters["rss_peak_mb"] = rssPeak;
    state.counters["fds_first"] = fdsFirst;
    state.counters["fds_last"] = fdsLast;
    state.counters["fds_peak"] = fdsPeak;
    state.counters["levels_won"] = wins;
    state.counters["scene_switches"] = switches;
    state.counters["exit_status"] = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  }
  fs::remove_all(data);
}

BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
