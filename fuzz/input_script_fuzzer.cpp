// The input-script parser against any text: a script typed by hand, cut short or made of junk. It
// never crashes nor hangs; a script it accepts names every step's line, and a refused one says which
// line is wrong.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/log/log_output.h"
#include "game/devtools/input_script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::LogOutput::setEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto script = Vantrel::Utilities::InputScript::parse(text, "fuzz.txt", error);
  if (!script) {
    // "fuzz.txt:LINE: why"
    if (error.rfind("fuzz.txt:", 0) != 0) std::abort();
    return 0;
  }
  if (!error.empty()) std::abort();
  // Never more steps than lines.
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (script->steps.size() > lines) std::abort();
  for (const auto& step : script->steps)
    if (step.line < 1 || static_cast<std::size_t>(step.line) > lines) std::abort();
  return 0;
}
