#include "engine/render/detail/program_cache.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "engine/log/log.h"

namespace engine::render_detail {
namespace {

// A stored binary: this tag, the binary's format, the length of the key, the key, then the binary.
constexpr char kMagic[4] = {'T', 'P', 'B', '1'};

std::string firstLine(std::string text) {
  std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  return text;
}

std::string shaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(shader, length, nullptr, text.data());
  return firstLine(text.data());
}

std::string programLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, length, nullptr, text.data());
  return firstLine(text.data());
}

GLuint compile(GLenum stage, std::string_view source, std::string* failure) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.data();
  auto length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  *failure = shaderLog(shader);
  glDeleteShader(shader);
  return 0;
}

bool linked(GLuint program) {
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  return ok == GL_TRUE;
}

template <typename T>
void put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

template <typename T>
bool take(const std::vector<char>& in, std::size_t& at, T& value) {
  if (in.size() - at < sizeof(value)) return false;
  std::copy_n(in.data() + at, sizeof(value), reinterpret_cast<char*>(&value));
  at += sizeof(value);
  return true;
}

const char* glText(GLenum name) {
  const char* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? text : "?";
}

}  // namespace

std::string hashHex(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char digits[17] = {};
  std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

ProgramCache::ProgramCache(std::filesystem::path folder, std::string driverKey)
    : folder_(std::move(folder)), driverKey_(std::move(driverKey)) {
  if (folder_.empty()) return;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) {
    Log::info("render: the driver keeps no program binaries, so shaders are compiled on every start");
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    Log::warning("render: cannot make the shader cache folder " + folder_.string() + ": " + ec.message());
    return;
  }
  enabled_ = true;
}

std::string ProgramCache::currentDriverKey() {
  return std::string(glText(GL_VENDOR)) + " | " + glText(GL_RENDERER) + " | " + glText(GL_VERSION);
}

std::string ProgramCache::keyFor(std::string_view vertexSource, std::string_view fragmentSource) const {
  std::string key = driverKey_;
  key += '\n';
  key += hashHex(vertexSource);
  key += hashHex(fragmentSource);
  key += std::to_string(vertexSource.size()) + ":" + std::to_string(fragmentSource.size());
  return key;
}

std::filesystem::path ProgramCache::fileFor(std::string_view vertexSource,
                                            std::string_view fragmentSource) const {
  return folder_ / (hashHex(keyFor(vertexSource, fragmentSource)) + ".bin");
}

GLuint ProgramCache::build(const char* name, std::string_view vertexSource, std::string_view fragmentSource,
                           std::string* error) {
  std::filesystem::path file;
  std::string key;
  if (enabled_) {
    key = keyFor(vertexSource, fragmentSource);
    file = fileFor(vertexSource, fragmentSource);
    if (GLuint program = load(file, key); program != 0) {
      ++stats_.loaded;
      return program;
    }
  }
  std::string failure;
  GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, &failure);
  GLuint fragment = vertex != 0 ? compile(GL_FRAGMENT_SHADER, fragmentSource, &failure) : 0;
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    *error = std::string("render: the ") + name + " shader does not compile: " + failure;
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  if (enabled_) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  if (!linked(program)) {
    *error = std::string("render: the ") + name + " shader does not link: " + programLog(program);
    glDeleteProgram(program);
    return 0;
  }
  ++stats_.compiled;
  if (enabled_) store(program, file, key);
  return program;
}

GLuint ProgramCache::load(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::size_t at = 0;
  char magic[4] = {};
  GLenum format = 0;
  std::uint32_t keyLength = 0;
  bool ok = take(bytes, at, magic) && std::equal(magic, magic + 4, kMagic) && take(bytes, at, format) &&
            take(bytes, at, keyLength) && bytes.size() - at > keyLength &&
            std::string_view(bytes.data() + at, keyLength) == key;
  GLuint program = 0;
  if (ok) {
    at += keyLength;
    program = glCreateProgram();
    glProgramBinary(program, format, bytes.data() + at, static_cast<GLsizei>(bytes.size() - at));
    ok = linked(program);
  }
  if (ok) return program;
  // Another driver's binary, a damaged file or an old format: gone, so the rebuilt one takes its place.
  if (program != 0) glDeleteProgram(program);
  while (glGetError() != GL_NO_ERROR) {
  }
  ++stats_.rejected;
  Log::info("render: a stored shader program was refused and is rebuilt (" + file.filename().string() + ")");
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return 0;
}

void ProgramCache::store(GLuint program, const std::filesystem::path& file, const std::string& key) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> binary(static_cast<std::size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, binary.data());
  if (written <= 0) return;
  std::string out(kMagic, 4);
  put(out, format);
  put(out, static_cast<std::uint32_t>(key.size()));
  out += key;
  out.append(binary.data(), static_cast<std::size_t>(written));
  // Written aside and renamed, so a run that stops half way never leaves half a binary to load.
  std::filesystem::path partial = file;
  partial += ".part";
  {
    std::ofstream outFile(partial, std::ios::binary | std::ios::trunc);
    outFile.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!outFile) {
      // Said once: the other programs would fail the same way.
      Log::warning("render: cannot write the shader cache file " + partial.string() +
                   "; programs are not kept this run");
      outFile.close();
      std::error_code ec;
      std::filesystem::remove(partial, ec);
      enabled_ = false;
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    Log::warning("render: cannot keep the shader cache file " + file.string() + ": " + ec.message() +
                 "; programs are not kept this run");
    std::filesystem::remove(partial, ec);
    enabled_ = false;
    return;
  }
  ++stats_.stored;
}

}  // namespace engine::render_detail
