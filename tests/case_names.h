#pragma once
// Readable names for the cases of parameterised tests: ctest, test histories and --gtest_filter name a
// case by them, so they must read well and stay the same from build to build.
//
//   INSTANTIATE_TEST_SUITE_P(Keys, KeyAxes, testing::Values(...),
//                            [](const auto& info) { return case_names::join("hold", info.param.key); });

#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace case_names {

/// Letters and digits stay; every run of anything else becomes one '_' ("left shift" -> "left_shift").
/// Text with nothing to keep becomes "none".
inline std::string word(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (keep) {
      out += c;
    } else if (!out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "none" : out;
}

/// A number as a name part: 0.25 -> "0p25", -1 -> "minus1", NaN -> "NaN".
inline std::string number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "minusInf";
  char text[32] = {};
  std::snprintf(text, sizeof text, "%g", std::abs(value));
  std::string out = value < 0 ? "minus" : "";
  for (const char* c = text; *c != '\0'; ++c) out += *c == '.' ? 'p' : *c == '-' ? 'm' : *c == '+' ? 'p' : *c;
  return out;
}

inline std::string part(std::string_view text) { return word(text); }
inline std::string part(const char* text) { return word(text == nullptr ? "" : text); }
inline std::string part(const std::string& text) { return word(text); }
inline std::string part(bool value) { return value ? "yes" : "no"; }
template <class T>
requires std::is_arithmetic_v<T> std::string part(T value) { return number(static_cast<double>(value)); }
template <class T>
std::string part(const std::optional<T>& value) {
  return value ? part(*value) : std::string("unset");
}

/// The parts, each made a name part, joined by '_' ("fill", 0.004, 2 -> "fill_0p004_2").
template <class... Parts>
std::string join(const Parts&... parts) {
  std::string out;
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "_" + string.
  const auto add = [&out](const std::string& piece) {
    if (!out.empty()) out += '_';
    out += piece;
  };
  (add(part(parts)), ...);
  return out;
}

}  // namespace case_names
