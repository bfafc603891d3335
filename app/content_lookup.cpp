/*
 * Tries the candidate content folders in order of priority and returns the first that exists with
 * a label for its origin, or an error line and an empty folder.
 */
#include "app/content_lookup.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isFolder(const fs::path& p) {
  std::error_code ec;
  // With the error code, a path that cannot be examined counts as no folder instead of throwing.
  return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

ContentLookup findContent(const ContentPlaces& places) {
  ContentLookup found;
  // A folder the player named must exist: falling through to another copy would hide the mistake.
  if (!places.option.empty()) {
    if (isFolder(places.option)) return {places.option, "--content", {}};
    found.error = "--content names no folder: " + places.option;
    return found;
  }
  if (!places.environment.empty()) {
    if (isFolder(places.environment)) return {places.environment, "TRACTOR_CONTENT", {}};
    found.error = "TRACTOR_CONTENT names no folder: " + places.environment;
    return found;
  }
  const fs::path installed = (places.programFolder / places.installedRelative).lexically_normal();
  // With no program folder, the joined path would be relative and resolve against the current
  // directory, so it is skipped. Normally /usr/bin and ../share/tractor/content give
  // /usr/share/tractor/content.
  if (!places.programFolder.empty() && isFolder(installed)) return {installed, "installed", {}};
  if (isFolder(places.buildTree)) return {places.buildTree, "build tree", {}};
  // A release build has no source tree to fall back on.
  const std::string tried = places.buildTree.empty()
                                ? installed.string()
                                : installed.string() + " and " + places.buildTree.string();
  found.error = "no content folder: tried " + tried + "; name one with --content DIR or TRACTOR_CONTENT";
  return found;
}

fs::path programFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // If this fails as well, the path is empty and findContent skips the installed copy.
  return ec ? fs::current_path(ec) : exe.parent_path();
}
