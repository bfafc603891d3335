// A write the store acknowledged must survive the game being killed right
// after it: a child process writes and reports each finished write through a
// pipe, the parent kills it mid-loop and then looks for every reported write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "engine/log/log_output.h"
#include "engine/store/store.h"
#include "tests/engine/store/store_test_support.h"

namespace engine {
namespace {

// Far more than the child can finish before it is killed.
constexpr int kMaxWrites = 100'000'000;

std::string keyFor(int round, int index) {
  std::string key = "r";
  key += std::to_string(round);
  key += 'k';
  key += std::to_string(index);
  return key;
}

// The child: write keys in order, reporting each index once its write returned.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& file, int round, int ackFd) {
  LogOutput::setEcho(false);
  auto store = Store::open(file);
  if (store->inMemory()) _exit(3);
  for (int i = 0; i < kMaxWrites; ++i) {
    if (!store->setInt(keyFor(round, i), i)) _exit(4);
    if (write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(5);
  }
  _exit(0);
}

// Reads acknowledged indices from the pipe; they arrive in order from 0.
class Acks {
 public:
  explicit Acks(int fd) : fd_(fd) {}

  // Reads until `count` acknowledgements have arrived or the pipe closes.
  void readUntil(int count) {
    while (received() < count && readSome()) {
    }
  }
  void readToEnd() {
    while (readSome()) {
    }
  }
  int received() const { return next_; }
  bool inOrder() const { return inOrder_; }

 private:
  bool readSome() {
    const ssize_t got = read(fd_, buffer_.data() + pending_, buffer_.size() - pending_);
    if (got <= 0) return false;
    pending_ += static_cast<std::size_t>(got);
    std::size_t used = 0;
    for (; pending_ - used >= sizeof(int); used += sizeof(int)) {
      int index = 0;
      std::memcpy(&index, buffer_.data() + used, sizeof index);
      inOrder_ = inOrder_ && index == next_;
      ++next_;
    }
    std::memmove(buffer_.data(), buffer_.data() + used, pending_ - used);
    pending_ -= used;
    return true;
  }

  int fd_;
  std::array<char, 4096> buffer_{};
  std::size_t pending_ = 0;
  int next_ = 0;
  bool inOrder_ = true;
};

TEST(StoreKillTest, EveryAcknowledgedWriteSurvivesSigkill) {
  LogOutput::setEcho(false);
  test::TempFolder folder;
  const std::filesystem::path file = folder.path() / "settings.db";
  // Kill points before, around and after the journal's first automatic fold into the file.
  const std::array<int, 3> killAfter = {50, 1100, 3000};
  std::array<int, 3> acknowledged = {};

  for (int round = 0; round < static_cast<int>(killAfter.size()); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::array<int, 2> fds = {};
    ASSERT_EQ(pipe(fds.data()), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      writeUntilKilled(file, round, fds[1]);
    }
    close(fds[1]);

    Acks acks(fds[0]);
    acks.readUntil(killAfter[round]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Reports already in the pipe when the child died were acknowledged too.
    acks.readToEnd();
    close(fds[0]);

    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped by itself with status " << WEXITSTATUS(status);
    ASSERT_GE(acks.received(), killAfter[round]);
    ASSERT_TRUE(acks.inOrder());
    acknowledged[round] = acks.received();

    LogCapture capture;
    auto store = Store::open(file);
    EXPECT_TRUE(capture.entries().empty()) << capture.entries().front().text;
    ASSERT_FALSE(store->inMemory());
    // Earlier rounds must still be whole after this round's kill.
    for (int r = 0; r <= round; ++r) {
      int missing = 0;
      for (int i = 0; i < acknowledged[r]; ++i) missing += store->getInt(keyFor(r, i), -1) == i ? 0 : 1;
      EXPECT_EQ(missing, 0) << "of " << acknowledged[r] << " acknowledged writes in round " << r;
    }
  }
}

}  // namespace
}  // namespace engine
