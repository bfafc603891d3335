#pragma once
// Runs a program through the shell and reads PNG sizes, for the tests of the installed and built game.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glm/vec2.hpp>
#include <string>

namespace app_test {

struct Run {
  int status = -1;
  std::string output;  // standard output and standard error together
};

/// Runs `command` with /bin/sh; both streams are captured.
inline Run run(const std::string& command) {
  Run r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 4096> buf{};
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

/// Single-quoted for the shell.
inline std::string quoted(const std::filesystem::path& p) {
  // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) about "'" + string.
  std::string out = "'";
  out += p.string();
  out += '\'';
  return out;
}

/// Width and height from a PNG's header; (0, 0) if the file is not a PNG.
inline glm::ivec2 pngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 24> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return {0, 0};
  if (head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
  const auto be32 = [&](int at) {
    return static_cast<int>((head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]);
  };
  return {be32(16), be32(20)};
}

/// The whole file as bytes.
inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace app_test
