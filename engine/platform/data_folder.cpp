#include "engine/platform/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

int openDataFile(const std::filesystem::path& file, int flags, std::string& why) {
  // O_NONBLOCK keeps a FIFO from holding the open; it is cleared again for a regular file.
  const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "it is not a regular file";
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const std::filesystem::path& folder, std::string& why,
                                                        bool& heldByAnother) {
  heldByAnother = false;
  const std::filesystem::path file = folder / "game.lock";
  const int fd = openDataFile(file, O_RDWR | O_CREAT, why);
  if (fd < 0) return nullptr;
  // An advisory lock the kernel lets go of when the process ends, however it ends.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    heldByAnother = errno == EWOULDBLOCK;
    why = heldByAnother ? "another game is using it" : std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // The holder's process id, for a person looking at the folder.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t ignored = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd, file));
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
