/*
 * Turns the command line into an Options value and prints the matching usage text, both driven by
 * one table of rows. parseOptions builds getopt_long's table from the rows, maps each returned
 * code back to its row and lets that row's function check and store the value. A mistake ends the
 * parse with one error line, and the half-filled Options is dropped. The parse relies on getopt's
 * global state, so it must not run on two threads at once.
 */
#include "app/options.h"

#include <getopt.h>

#include <array>
#include <charconv>
#include <string_view>
#include <vector>

namespace {

// Succeeds only if the whole text is one decimal number that fits: "12" passes, while "", "12x",
// "+12" and " 12" fail. A minus sign is accepted, so callers check the range themselves. On
// failure out may already have changed: "12x" leaves 12 in it.
bool toInt(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// Same rule as toInt, but from_chars takes no minus sign for an unsigned type, so "-1" is refused
// rather than wrapped to 4294967295. 4294967296 fails as out of range.
bool toUint32(std::string_view s, std::uint32_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// stof stops quietly at the first character it cannot use, so the count it reports is compared
// with the length: "0.5s" uses 3 of 4 characters and fails. Empty text and numbers too large for a
// float throw, which becomes false here. "nan" and "inf" do parse, so callers need a range check.
bool toFloat(const std::string& s, float& out) {
  try {
    std::size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

// "1280x720": both sides whole numbers of screen points; 'X' is accepted as well.
bool toSize(std::string_view s, int& width, int& height) {
  // Splits at the first x: "1280x720" has it at index 4, giving "1280" and "720". A missing side
  // leaves an empty piece and a second x stays in the height, and toInt refuses both.
  const std::size_t x = s.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  return toInt(s.substr(0, x), width) && toInt(s.substr(x + 1), height);
}

// A window larger than this on either side is a typing mistake, not a screen (points).
constexpr int kMaxWindowSide = 16384;

// Applies an option's value to the options; returns the reason it is refused, or an empty string.
using Apply = std::string (*)(Options& o, const std::string& value);

// One command-line option. The name is stored without its dashes, and the texts are borrowed
// pointers that must live as long as the table, as string literals do.
struct OptionRow {
  const char* name;
  // Null for a switch; otherwise what the value is, as --help shows it.
  const char* valueName;
  // Must not be null: usageText walks it up to the terminating zero.
  const char* help;
  // A plain function pointer, so the lambdas in the table cannot capture anything. It may leave
  // the options partly changed when it refuses a value, because parseOptions then discards them.
  Apply apply;
};

// Adding an option is one row here; the parser and --help follow. Help lines after the first start
// with a newline and are indented by the usage text.
const std::array kOptions{
    OptionRow{"data-dir", "DIR",
              "stored settings, the event log and screenshots (default:\n"
              "$XDG_DATA_HOME/tractor or ~/.local/share/tractor)",
              [](Options& o, const std::string& v) {
                // Folders, files and scene names are stored as typed; whether they exist is found
                // out when the run uses them.
                o.dataDir = v;
                return std::string();
              }},
    OptionRow{"content", "DIR",
              "the content folder (scenes, settings, sounds, fonts); by\n"
              "default $TRACTOR_CONTENT, else ../share/tractor/content\n"
              "beside the program, else the source tree's content",
              [](Options& o, const std::string& v) {
                o.contentDir = v;
                return std::string();
              }},
    OptionRow{"headless", nullptr, "no window and no sound device; the game still renders",
              [](Options& o, const std::string&) {
                o.headless = true;
                return std::string();
              }},
    OptionRow{"scene", "NAME", "start in this scene instead of the first one",
              [](Options& o, const std::string& v) {
                o.scene = v;
                return std::string();
              }},
    OptionRow{"frames", "N", "quit after at most N frames",
              [](Options& o, const std::string& v) {
                // A negative count is refused because -1 in Options stands for no limit. 0 is
                // allowed and ends the frame loop before its first frame.
                if (toInt(v, o.frames) && o.frames >= 0) return std::string();
                return "--frames needs a whole number of frames, not '" + v + "'";
              }},
    OptionRow{"fixed-dt", "SECONDS", "every frame advances game and real time by SECONDS",
              [](Options& o, const std::string& v) {
                // 0 in Options means measured time, so it cannot be asked for here. The
                // comparisons also turn away "nan", since every ordered comparison with it is
                // false.
                if (toFloat(v, o.fixedDt) && o.fixedDt > 0.f && o.fixedDt <= 1.f) return std::string();
                return "--fixed-dt needs seconds above 0 and at most 1, not '" + v + "'";
              }},
    OptionRow{"screenshot", "FILE", "write the last frame to FILE (PNG) on exit",
              [](Options& o, const std::string& v) {
                o.screenshot = v;
                return std::string();
              }},
    OptionRow{"size", "WxH",
              "the window's size in screen points this run (default: the\n"
              "options' window size, 1280x720 at first)",
              [](Options& o, const std::string& v) {
                // Parsed into locals because toSize can write the width and then fail on the
                // height; the options get both sides or neither.
                int w = 0;
                int h = 0;
                if (toSize(v, w, h) && w > 0 && h > 0 && w <= kMaxWindowSide && h <= kMaxWindowSide) {
                  o.width = w;
                  o.height = h;
                  // The width and height have defaults, so they cannot show whether a size was
                  // typed; runGame overrides the stored window size only when this is set.
                  o.sizeGiven = true;
                  return std::string();
                }
                return "--size needs WIDTHxHEIGHT in points, such as 1280x720, not '" + v + "'";
              }},
    OptionRow{"render-scale", "S",
              "draw the 3D view at S (0.25 to 1) of the window per side\n"
              "under a full-resolution UI this run (default: the options')",
              [](Options& o, const std::string& v) {
                // The lower bound also keeps 0 out, which in Options means that no scale was
                // given.
                if (toFloat(v, o.renderScale) && o.renderScale >= 0.25f && o.renderScale <= 1.f)
                  return std::string();
                return "--render-scale needs a scale from 0.25 to 1, not '" + v + "'";
              }},
    OptionRow{"fullscreen", nullptr, "start in fullscreen this run (F11 switches while playing)",
              [](Options& o, const std::string&) {
                o.fullscreen = true;
                return std::string();
              }},
    OptionRow{"windowed", nullptr, "start in a window this run (default: the options' mode)",
              [](Options& o, const std::string&) {
                // False is not the same as unset: it overrides a stored fullscreen mode, whereas
                // an unset value lets the stored mode decide.
                o.fullscreen = false;
                return std::string();
              }},
    OptionRow{"seed", "N",
              "the seed of every random draw (environment, lighting,\n"
              "shake), 0 to 4294967295; with --headless and --fixed-dt\n"
              "the same seed repeats a run exactly",
              [](Options& o, const std::string& v) {
                // A local keeps o.seed unset until the number is accepted, and 0 remains a usable
                // seed because the optional records that one was given.
                std::uint32_t seed = 0;
                if (!toUint32(v, seed))
                  return "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                o.seed = seed;
                return std::string();
              }},
    OptionRow{"script", "FILE", "play the input script FILE on top of the game (see the README)",
              [](Options& o, const std::string& v) {
                o.script = v;
                return std::string();
              }},
    OptionRow{"dump-scene", "FILE", "write the live scene to FILE (content format) on exit",
              [](Options& o, const std::string& v) {
                o.dumpScene = v;
                return std::string();
              }},
    OptionRow{"check-script", "FILE",
              "play QA steps from FILE: keys, SDL's virtual game controller and checks of the\n"
              "scene, the store and the time scale; a failed check ends the run with status 3",
              [](Options& o, const std::string& v) {
                o.checkScript = v;
                return std::string();
              }},
    OptionRow{"offline", nullptr, "the platform reports no network",
              [](Options& o, const std::string&) {
                o.offline = true;
                return std::string();
              }},
    OptionRow{"test-build", nullptr,
              "a test build for this run: developer buttons, console, screenshot camera",
              [](Options& o, const std::string&) {
                o.testBuild = true;
                return std::string();
              }},
    OptionRow{"autoplay", nullptr, "a built-in driver plays the levels",
              [](Options& o, const std::string&) {
                o.autoplay = true;
                return std::string();
              }},
    OptionRow{"validate", nullptr, "check all content; exit 2 on any error",
              [](Options& o, const std::string&) {
                o.validate = true;
                return std::string();
              }},
    OptionRow{"verbose", nullptr, "show every log line, not only warnings and errors",
              [](Options& o, const std::string&) {
                o.verbose = true;
                return std::string();
              }},
    OptionRow{"help", nullptr, "print this text and exit",
              [](Options& o, const std::string&) {
                o.help = true;
                return std::string();
              }},
    OptionRow{"version", nullptr, "print the version and exit",
              [](Options& o, const std::string&) {
                o.version = true;
                return std::string();
              }},
};

// Matches the full spelling with its dashes and nothing else: "--frames" is found, but "--fram"
// and "--frames=10" give null. parseOptions uses it for its error messages, not for choosing the
// row to apply.
const OptionRow* findOption(std::string_view dashedName) {
  for (const OptionRow& row : kOptions) {
    if (dashedName == "--" + std::string(row.name)) return &row;
  }
  return nullptr;
}

// The options an abbreviation could stand for ("--f": "--fixed-dt, --frames, --fullscreen"); getopt_long
// takes any unambiguous abbreviation, so this is only asked when it could not choose.
std::string optionsStartingWith(std::string_view dashed) {
  std::string list;
  // A bare "--" would match every row, and a short option such as "-x" cannot abbreviate a long
  // one, so both give an empty list.
  if (!dashed.starts_with("--") || dashed.size() <= 2) return list;
  for (const OptionRow& row : kOptions) {
    // Matches are listed in table order: "--s" gives "--scene, --screenshot, --size, --seed,
    // --script".
    if (!std::string_view(row.name).starts_with(dashed.substr(2))) continue;
    if (!list.empty()) list += ", ";
    list += "--";
    list += row.name;
  }
  return list;
}

std::string optionTitle(const OptionRow& row) {
  std::string title = std::string("--") + row.name;
  if (row.valueName != nullptr) title += std::string(" ") + row.valueName;
  return title;
}

}  // namespace

// Builds the option list from the table, then appends fixed sections.
std::string usageText() {
  // Column where the help text starts, after "  --option VALUE".
  constexpr std::size_t kHelpColumn = 24;
  // Laid out as help2man reads it: the usage line is the man page's SYNOPSIS, and "Options:",
  // "Environment:" and "Files:" open those sections ("Exit status:" becomes EXIT STATUS).
  std::string text =
      "Usage: tractor [OPTION]...\n\nPlays the tractor game; with --headless, renders without a window.\n\n"
      "Options:\n";
  for (const OptionRow& row : kOptions) {
    std::string line = "  " + optionTitle(row);
    // The short form -h is the only one; everything else is spelled out.
    if (row.name == std::string_view("help")) line = "  -h, --help";
    // Pads up to the help column: "  --seed N" is 10 characters long and gets 14 spaces. The
    // length is tested before the subtraction because the sizes are unsigned and would wrap; a
    // title that reaches the column still gets one space to separate it.
    line.append(line.size() < kHelpColumn ? kHelpColumn - line.size() : 1, ' ');
    for (const char* c = row.help; *c != '\0'; ++c) {
      line += *c;
      // Indents each continuation line to the help column, so the table's texts carry no padding
      // of their own.
      if (*c == '\n') line.append(kHelpColumn, ' ');
    }
    text += line + "\n";
  }
  // This part is not derived from the table. A new exit status, environment variable or file has
  // to be added by hand, with its description lined up to the same column.
  text +=
      "\nAn option's value is the next word or follows '=' (--frames=10);\n"
      "'--' ends the options.\n"
      "\nExit status:\n"
      "  0                     success\n"
      "  1                     a run-time failure, or a start refused: the data folder\n"
      "                        in use by another game, no OpenGL ES 3 window\n"
      "  2                     bad usage or content\n"
      "  3                     a script step failed\n"
      "  4                     progress could not be saved (a full disk, a read-only\n"
      "                        data folder); it wins over the other statuses\n"
      "\nEnvironment:\n"
      "  TRACTOR_CONTENT       the content folder, when --content is not given\n"
      "  XDG_DATA_HOME         the data folder's parent (default ~/.local/share)\n"
      "  XDG_CONFIG_HOME       the options folder's parent (default ~/.config)\n"
      "  XDG_CACHE_HOME        the shader program cache's parent (default ~/.cache)\n"
      "  XDG_STATE_HOME        the log folder's parent (default ~/.local/state)\n"
      "\nFiles:\n"
      "  $XDG_DATA_HOME/tractor/store.db\n"
      "                        the progress and stored settings\n"
      "  $XDG_CONFIG_HOME/tractor/options.toml\n"
      "                        the options, plain TOML\n"
      "  $XDG_CONFIG_HOME/tractor/gamecontrollerdb.txt\n"
      "                        pad mappings, in SDL's game-controller database format\n"
      "  $XDG_STATE_HOME/tractor/tractor.log\n"
      "                        the log, with the two runs before in tractor.log.1 and .2\n"
      "  $XDG_CACHE_HOME/tractor/\n"
      "                        linked shader programs; may be deleted at any time\n"
      "  ../share/tractor/content\n"
      "                        the content, from the program's folder\n"
      "  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n"
      "                        the interface's font when the content has no copy\n";
  return text;
}

// Options are applied in the order they are typed, so a repeated one keeps its last value:
// --frames 5 --frames 9 ends with 9. The first mistake stops the parse.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  std::vector<option> longOptions;
  longOptions.reserve(kOptions.size() + 1);
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    // getopt_long hands back val for a long option; index + 256 can never be mistaken for a short one.
    const int hasArg = kOptions[i].valueName != nullptr ? required_argument : no_argument;
    // The code is the row's index plus 256: --frames is row 4, so it comes back as 260 and is
    // turned into 4 again below. Both places must use the same offset.
    longOptions.push_back(option{kOptions[i].name, hasArg, nullptr, static_cast<int>(i) + 256});
  }
  // getopt_long is given no length; it stops at this all-zero entry.
  longOptions.push_back(option{nullptr, 0, nullptr, 0});

  Options o;
  // Leading '+': stop at the first word that is not an option, as POSIX asks; ':' reports a missing value
  // as ':' rather than '?', so the two mistakes get their own messages. Errors are ours to print.
  opterr = 0;
  // 0 (not 1) makes glibc start over completely, so the parser can run more than once in a process.
  optind = 0;
  for (;;) {
    // Remembers which word is about to be read, because getopt_long moves optind past the option
    // and its value. For "--frames 10" at the start, this is 1 while optind becomes 3. The initial
    // 0 stands for a fresh start, where reading begins at word 1.
    const int previous = optind == 0 ? 1 : optind;
    const int c = getopt_long(argc, argv, "+:h", longOptions.data(), nullptr);
    // Reached at the end of the words, after "--", or at the first word that is not an option;
    // optind then points at whatever is left.
    if (c == -1) break;
    const std::string word = previous < argc ? argv[previous] : "";
    if (c == 'h') {
      // Parsing goes on, so a mistake later on the line is still reported instead of the help
      // text.
      o.help = true;
    } else if (c == ':') {
      const OptionRow* row = findOption(word);
      // Quotes the option as typed. The value's name is added only for a full spelling, such as
      // "--frames needs a value (N)"; an abbreviation finds no row and goes without it.
      error = word + " needs a value" +
              (row != nullptr && row->valueName != nullptr ? std::string(" (") + row->valueName + ")"
                                                           : std::string());
      return std::nullopt;
    } else if (c == '?') {
      // getopt_long also lands here for a value given to a switch (--headless=1).
      const std::string name = word.substr(0, word.find('='));
      const OptionRow* row = findOption(name);
      const std::string matches = optionsStartingWith(name);
      // The exact name is tested first because it would also match itself as a prefix:
      // "--headless=1" must be told that it takes no value, not that it is ambiguous. "--f" fits
      // several rows and lists them, and "--bogus" fits none.
      if (row != nullptr)
        error = name + " takes no value";
      else if (!matches.empty())
        error = "ambiguous option '" + name + "': " + matches;
      else
        error = "unknown option '" + name + "'";
      return std::nullopt;
    } else {
      // Every other result was handled above, so the code comes from a long option and the index
      // is within the table, even when the option was abbreviated.
      const OptionRow& row = kOptions[static_cast<std::size_t>(c - 256)];
      // An empty value is a mistake (an unset shell variable, most often), never "use the default".
      if (row.valueName != nullptr && (optarg == nullptr || *optarg == '\0')) {
        error = std::string("--") + row.name + " needs a value (" + row.valueName + "), not an empty one";
        return std::nullopt;
      }
      // A switch has a null optarg, and building a string from null is undefined, so it gets an
      // empty one.
      std::string refused = row.apply(o, optarg != nullptr ? std::string(optarg) : std::string());
      if (!refused.empty()) {
        error = refused;
        return std::nullopt;
      }
    }
  }
  // Words left over are refused, including those after "--". In "tractor level1 --headless"
  // reading stops at level1, which is the word reported, and --headless is never applied.
  if (optind < argc) {
    error = "unexpected argument '" + std::string(argv[optind]) + "' (the game takes options only)";
    return std::nullopt;
  }
  return o;
}
