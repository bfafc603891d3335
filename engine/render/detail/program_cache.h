#pragma once
// Linked shader programs kept on disk as the driver's own program binaries,
// so a later run loads them instead of compiling GLSL again. A binary is
// keyed by the driver (vendor, renderer and version strings) and a hash of
// both sources, and carries a checksum of its body, checked before the driver
// sees it. One that fails the checksum or that the driver refuses (an updated
// driver, a damaged file, another program's body) is deleted and the program
// is compiled and stored afresh, with one line. Only regular files are read or
// replaced: a FIFO, a folder or a device link in the folder is left alone.
// Internal to the renderer; one per renderer, main thread only.

#include <GLES3/gl3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::render_detail {

/// How a program came to be: what the cache counts, for tests and the log.
struct ProgramCacheStats {
  int loaded = 0;    // taken from a stored binary
  int compiled = 0;  // compiled from source (cache empty, off, or binary refused)
  int rejected = 0;  // stored binaries the driver refused or that did not match
  int stored = 0;    // binaries written
};

class ProgramCache {
 public:
  /// An empty folder turns the cache off: every program is compiled, nothing is written.
  /// driverKey names the driver (vendor, renderer and version); binaries of another driver never load.
  ProgramCache(std::filesystem::path folder, std::string driverKey);

  /// The driver's identity on the current context, as one line.
  static std::string currentDriverKey();

  /// True when a folder is set and the driver can hand out program binaries.
  bool enabled() const { return enabled_; }
  const std::filesystem::path& folder() const { return folder_; }

  /// A linked program for these sources: loaded from its binary when one is stored and accepted,
  /// else compiled, linked and stored. 0 and one line in *error if the sources do not build.
  GLuint build(const char* name, std::string_view vertexSource, std::string_view fragmentSource,
               std::string* error);

  const ProgramCacheStats& stats() const { return stats_; }

  /// The file that holds the binary of these sources (for tests).
  std::filesystem::path fileFor(std::string_view vertexSource, std::string_view fragmentSource) const;

 private:
  GLuint load(const std::filesystem::path& file, const std::string& key);
  void store(GLuint program, const std::filesystem::path& file, const std::string& key);
  std::string keyFor(std::string_view vertexSource, std::string_view fragmentSource) const;

  std::filesystem::path folder_;
  std::string driverKey_;
  bool enabled_ = false;
  ProgramCacheStats stats_{};
};

/// 64-bit FNV-1a of text, as 16 hex digits.
std::string hashHex(std::string_view text);

}  // namespace engine::render_detail
