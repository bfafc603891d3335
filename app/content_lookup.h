#pragma once
// Where the game's content folder is. In order: --content, TRACTOR_CONTENT in the environment, the
// installed copy beside the program (../share/tractor/content from its folder), then the source tree's
// content folder the build was made from. The first folder that exists wins; an option or variable that
// names a missing folder is an error rather than a silent fall-through, so a typo is never played past.

#include <filesystem>
#include <string>
#include <vector>

struct ContentLookup {
  /// The folder found; empty if none.
  std::filesystem::path folder;
  /// What found it ("--content", "TRACTOR_CONTENT", "installed", "build tree").
  std::string source;
  /// One line for the player when nothing was found: every place tried.
  std::string error;
};

struct ContentPlaces {
  std::string option;                       // --content, empty if not given
  std::string environment;                  // $TRACTOR_CONTENT, empty if unset
  std::filesystem::path programFolder;      // the folder holding the running program
  std::filesystem::path installedRelative;  // from the program's folder to the installed content
  std::filesystem::path buildTree;          // the content folder the build was made from
};

/// Picks the content folder from the places, in the order above.
ContentLookup findContent(const ContentPlaces& places);

/// The folder of the running program (/proc/self/exe), or the current folder if it cannot be read.
std::filesystem::path programFolder();
