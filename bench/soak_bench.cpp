// The soak run: the real game under autoplay for a long stretch (an hour of wall time unless
// TRACTOR_SOAK_SECONDS says otherwise), playing level after level with every scene switch in
// between, while its resident memory and open files are sampled once a second. The counters
// say whether either grows: the first round's figures against the last round's, and the peaks.
//
//   build/default/bench/soak_bench                              # an hour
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

// One sample of the running game.
struct Sample {
  double rssMb = 0;
  int fds = 0;
};

// What one run of the game over every level showed.
struct Round {
  Sample first;  // once kSettleSeconds have passed (or the first sample of a shorter round)
  Sample last;
  Sample peak;
  int wins = 0;
  int switches = 0;
  int exitStatus = -1;
};

// Runs the game under autoplay on `data` until it has played every level (or `frames` run out),
// sampling it once a second.
Round playRound(const fs::path& data, long frames) {
  Round round;
  const fs::path log = data / "soak.log";
  const std::string framesArg = std::to_string(frames);
  const std::string dataArg = data.string();
  std::vector<const char*> argv = {TRACTOR_BINARY, "--headless",      "--autoplay", "--fixed-dt",    "0.0166",
                                   "--frames",     framesArg.c_str(), "--data-dir", dataArg.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, TRACTOR_BINARY, &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return round;

  const auto start = std::chrono::steady_clock::now();
  int samples = 0;
  int waitStatus = 0;
  while (::waitpid(pid, &waitStatus, WNOHANG) == 0) {
    const Sample now{residentMb(pid), openFiles(pid)};
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (now.rssMb > 0 && (elapsed >= kSettleSeconds || samples == 0)) {
      if (samples++ <= 1) round.first = now;
      round.last = now;
    }
    round.peak.rssMb = std::max(round.peak.rssMb, now.rssMb);
    round.peak.fds = std::max(round.peak.fds, now.fds);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  round.exitStatus = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    round.wins += line.find("event 'LevelComplete'") != std::string::npos ? 1 : 0;
    round.switches += line.find("LoadingManager: next is") != std::string::npos ? 1 : 0;
  }
  return round;
}

// The autoplay driver stops once it has played every level the result screen knows, so the soak
// plays round after round on the same data folder (its store and event log grow as a player's
// would) until the game time is used up, and compares the first round with the last.
void BM_Soak(benchmark::State& state) {
  const char* configured = std::getenv("TRACTOR_SOAK_SECONDS");
  const double soakSeconds = configured ? std::strtod(configured, nullptr) : 3600.0;
  const fs::path data = fs::temp_directory_path() / ("tractor-soak-" + std::to_string(::getpid()));
  for (auto _ : state) {
    fs::remove_all(data);
    fs::create_directories(data);
    std::vector<Round> rounds;
    int wins = 0, switches = 0, failures = 0;
    double peakRss = 0;
    int peakFds = 0;
    // Frames a round may use at most (600 s of game time); it ends sooner once every level is played.
    const long roundFrames = static_cast<long>(600.0 / kFrameSeconds);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    while (rounds.empty() || elapsed() < soakSeconds) {
      Round round = playRound(data, roundFrames);
      if (round.exitStatus != 0) ++failures;
      wins += round.wins;
      switches += round.switches;
      peakRss = std::max(peakRss, round.peak.rssMb);
      peakFds = std::max(peakFds, round.peak.fds);
      rounds.push_back(round);
      if (round.exitStatus < 0) break;
    }
    state.counters["rounds"] = static_cast<double>(rounds.size());
    state.counters["levels_won"] = wins;
    state.counters["scene_switches"] = switches;
    state.counters["rounds_failed"] = failures;
    state.counters["rss_first_round_mb"] = rounds.front().last.rssMb;
    state.counters["rss_last_round_mb"] = rounds.back().last.rssMb;
    state.counters["rss_peak_mb"] = peakRss;
    state.counters["fds_first_round"] = rounds.front().last.fds;
    state.counters["fds_last_round"] = rounds.back().last.fds;
    state.counters["fds_peak"] = peakFds;
    std::error_code ec;
    state.counters["data_folder_kb"] = 0;
    for (const auto& e : fs::directory_iterator(data, ec))
      if (e.is_regular_file(ec))
        state.counters["data_folder_kb"] += static_cast<double>(e.file_size(ec)) / 1024.0;
  }
  fs::remove_all(data);
}

BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
