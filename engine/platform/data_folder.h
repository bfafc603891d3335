#pragma once
// The player's data folder is theirs to change: what the game opens there must
// be a regular file of its own (not a FIFO that blocks, a device, or a link
// that points out of the folder), and only one game may use the folder at a time.

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

/// Opens `file` in the data folder without following a link and without blocking; -1 with `why`
/// filled in if it is not a regular file or cannot be opened. `flags` are open(2)'s (O_CREAT etc.).
int openDataFile(const std::filesystem::path& file, int flags, std::string& why);

/// Holds the data folder's lock for as long as it lives; a second game on the folder cannot take it.
class DataFolderLock {
 public:
  /// Takes the lock of `folder`; null with `why` filled in if it cannot, and `heldByAnother` set
  /// when that is because another game holds it.
  static std::unique_ptr<DataFolderLock> acquire(const std::filesystem::path& folder, std::string& why,
                                                 bool& heldByAnother);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  /// The lock file ("<folder>/game.lock").
  const std::filesystem::path& file() const { return file_; }

 private:
  DataFolderLock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}
  int fd_ = -1;
  std::filesystem::path file_;
};

}  // namespace engine
