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

/// What readOutsideFile() found.
struct OutsideFile {
  enum class Status { Read, Missing, Refused };
  Status status = Status::Missing;
  std::string text;  // the whole file, when read
  std::string why;   // why it was refused ("it is not a regular file", "it has more than ... bytes")
};

/// Reads a whole file the player or the system keeps outside the content folder (options, pad mappings,
/// settings copies, caches, scripts). Only a regular file of at most `maxBytes` is read: a FIFO, a device,
/// a folder or a link to /dev/zero is refused without blocking. Links are followed unless `followLinks` is
/// false.
OutsideFile readOutsideFile(const std::filesystem::path& file, std::size_t maxBytes, bool followLinks = true);

/// Whether a file may be written at `file`: it is absent or a regular file (links followed when
/// `followLinks`); otherwise false with `why` filled in, so a device, a FIFO or a folder there is never
/// replaced.
bool writableTarget(const std::filesystem::path& file, std::string& why, bool followLinks = false);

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
