#pragma once
// Small helpers for end-to-end tests that write scripts and read the scene dumps runs leave.

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace e2e {

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about "literal" + std::string.
inline std::string quoted(const std::filesystem::path& p) {
  return std::string("'").append(p.string()).append("'");
}

inline void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
}

inline nlohmann::json readJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

/// The object at a path ("Tractors/Tractor_1") among the dump's roots, or null.
inline const nlohmann::json* find(const nlohmann::json& dump, const std::string& path) {
  const nlohmann::json* level = &dump["objects"];
  const nlohmann::json* found = nullptr;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    found = nullptr;
    for (const nlohmann::json& o : *level)
      if (o["name"] == name) found = &o;
    if (!found) return nullptr;
    if (slash == std::string::npos) return found;
    level = &(*found)["children"];
    start = slash + 1;
  }
  return found;
}

}  // namespace e2e
