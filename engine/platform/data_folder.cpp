/*
 * Opens, reads and locks files while accepting regular files only. Both open paths work in the
 * same order: open without blocking, check the type with fstat on the descriptor already held,
 * then restore blocking mode. Checking the descriptor rather than the path means the file judged
 * is the file used. The folder lock builds on the same opener and lasts as long as its object.
 * Failures come back as a short reason in words, not as exceptions.
 */
#include "engine/platform/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

// On success the caller owns the descriptor and must close it; `why` is written only on failure.
// O_NOFOLLOW tests just the last path component, so linked parent folders still work.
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

OutsideFile readOutsideFile(const std::filesystem::path& file, std::size_t maxBytes, bool followLinks) {
  OutsideFile out;
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
  const int fd = ::open(file.c_str(), flags);
  if (fd < 0) {
    // A missing file is not a refusal: the result goes back as constructed, with no reason set.
    if (errno == ENOENT) return out;
    out.status = OutsideFile::Status::Refused;
    out.why = errno == ELOOP && !followLinks ? "it is a symbolic link" : std::strerror(errno);
    return out;
  }
  // Set early so that each return below counts as a refusal until the whole file has been read.
  out.status = OutsideFile::Status::Refused;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    out.why = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
    return out;
  }
  const auto tooBig = [&] { out.why = "it has more than " + std::to_string(maxBytes) + " bytes"; };
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    ::close(fd);
    tooBig();
    return out;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Read to the end, one byte past the limit at most: a file that grows while it is read is refused too.
  std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t got = 0;
  while (got <= maxBytes) {
    // Doubling stops at one byte past the limit. With a limit of 100 and a file first seen at 10
    // bytes, the buffer goes 11, 22, 44, 88, 101.
    if (got == text.size()) text.resize(std::min(text.size() * 2, maxBytes + 1));
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.why = std::strerror(errno);
      ::close(fd);
      return out;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > maxBytes) {
    tooBig();
    return out;
  }
  text.resize(got);
  out.status = OutsideFile::Status::Read;
  out.text = std::move(text);
  return out;
}

bool writableTarget(const std::filesystem::path& file, std::string& why, bool followLinks) {
  struct stat st {};
  const int rc = followLinks ? ::stat(file.c_str(), &st) : ::lstat(file.c_str(), &st);
  if (rc != 0) {
    // Nothing there yet counts as writable; only the file type is judged, not permissions.
    if (errno == ENOENT) return true;
    why = std::strerror(errno);
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  why = S_ISLNK(st.st_mode)   ? "it is a symbolic link"
        : S_ISDIR(st.st_mode) ? "it is a folder"
                              : "it is not a regular file";
  return false;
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
  // Emptied first, or writing "99" over "12345" would leave "45" on a second line. A failure here
  // does not affect the lock.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t ignored = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd, file));
}

DataFolderLock::~DataFolderLock() {
  // Closing the descriptor releases the lock; game.lock itself stays in the folder.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
