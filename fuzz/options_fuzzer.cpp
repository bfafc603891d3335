// The options file against any text: a hand edit gone wrong, a file cut short, a hostile one. Reading
// never crashes nor hangs, every option read lies in its range, and what the game writes back reads
// back the same.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/config/config_file.h"
#include "engine/log/log_output.h"
#include "game/settings/game_options.h"

namespace {

// Written back and read again, the options must come out as they went in.
std::string written(const engine::ConfigFile& from) {
  Vantrel::GameOptions options;
  options.readFrom(from);
  engine::ConfigFile out = engine::ConfigFile::parse(from.toText(), "fuzz");
  options.writeTo(out);
  return out.toText();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::LogOutput::setEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const engine::ConfigFile file = engine::ConfigFile::parse(text, "fuzz");
  Vantrel::GameOptions options;
  options.readFrom(file);
  if (options.sound.master < 0.f || options.sound.master > 1.f) std::abort();
  if (options.graphics.renderScale < 0.5f || options.graphics.renderScale > 1.f) std::abort();
  if (options.graphics.msaa != 0 && options.graphics.msaa != 2 && options.graphics.msaa != 4) std::abort();
  if (options.graphics.windowWidth < 320 || options.graphics.windowWidth > 7680) std::abort();
  // Once the game has written the file, a second write changes nothing.
  const std::string once = written(file);
  const std::string twice = written(engine::ConfigFile::parse(once, "fuzz"));
  if (once != twice) std::abort();
  return 0;
}
