/*
 * Turns a pair of GLSL sources into a linked program, trying a stored driver binary before
 * compiling. build() derives a key and a file from the sources, asks load() for a program and
 * falls through to compile and link when it gets 0; store() then writes the fresh binary for later
 * runs. load() and store() must agree on the byte layout, written and read through put() and
 * take(). A failed write can turn the shared enabled_ flag off, which stops both reading and
 * writing for later builds. A GL context has to be current throughout.
 */
#include "engine/render/detail/program_cache.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/log/log.h"
#include "engine/platform/data_folder.h"

namespace engine::render_detail {
namespace {

// A stored binary: this tag, the binary's format, the length of the key, the key, a checksum of the
// binary, then the binary.
constexpr char kMagic[4] = {'T', 'P', 'B', '2'};
// Larger than any program binary a driver hands out; a bigger file is not ours.
constexpr std::size_t kMaxBinaryFile = 16 * 1024 * 1024;

// 64-bit FNV-1a.
std::uint64_t checksum(std::string_view bytes) {
  std::uint64_t hash = 1469598103934665603ull;
  // Read as unsigned char so a byte such as 0xFF mixes in as 255 rather than sign-extended over
  // the upper bits. The result names the files as well as guarding their bodies, so altering this
  // loop orphans every stored binary.
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string firstLine(std::string text) {
  std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  return text;
}

// An empty log still gets a one-byte zeroed buffer, so data() is a terminated string and the
// result is simply empty.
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

// Returns a shader the caller must delete, or 0 with the log's first line in *failure, which is
// left untouched on success. The length is passed to GL explicitly because a string_view need not
// end in a zero byte.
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

// Serves both routes: glLinkProgram and glProgramBinary each report their outcome through the link
// status.
bool linked(GLuint program) {
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  return ok == GL_TRUE;
}

// Appends the value's raw bytes in the machine's own byte order, so it suits only plain types, and
// take() must read the same types in the same order.
template <typename T>
void put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

template <typename T>
bool take(const std::string& in, std::size_t& at, T& value) {
  // Relies on at never passing the end, since the subtraction is unsigned. When too few bytes
  // remain, at and value stay unchanged.
  if (in.size() - at < sizeof(value)) return false;
  std::copy_n(in.data() + at, sizeof(value), reinterpret_cast<char*>(&value));
  at += sizeof(value);
  return true;
}

const char* glText(GLenum name) {
  const char* text = reinterpret_cast<const char*>(glGetString(name));
  // glGetString returns null on an error, and building a std::string from null is undefined.
  return text != nullptr ? text : "?";
}

}  // namespace

std::string hashHex(std::string_view text) {
  // Sixteen digits and the terminating zero. Padding keeps the width fixed, so 0xab becomes
  // 00000000000000ab and two hashes can be joined without a separator.
  char digits[17] = {};
  std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(checksum(text)));
  return digits;
}

ProgramCache::ProgramCache(std::filesystem::path folder, std::string driverKey)
    : folder_(std::move(folder)), driverKey_(std::move(driverKey)) {
  // Each early return leaves enabled_ false, and build() then goes straight to compiling.
  if (folder_.empty()) return;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) {
    Log::info("render: the driver keeps no program binaries, so shaders are compiled on every start");
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // Tested through ec because create_directories also returns false when the folder already
  // exists.
  if (ec) {
    Log::warning("render: cannot make the shader cache folder " + folder_.string() + ": " + ec.message());
    return;
  }
  enabled_ = true;
}

std::string ProgramCache::currentDriverKey() {
  return std::string(glText(GL_VENDOR)) + " | " + glText(GL_RENDERER) + " | " + glText(GL_VERSION);
}

// Sources of 1200 and 800 bytes give the driver line, a newline, 32 hex digits and 1200:800. The
// file name is only a hash of this text, so the whole key is stored in the file too and load()
// compares it.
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
  // Skipped when the vertex stage failed, so failure keeps that stage's message.
  GLuint fragment = vertex != 0 ? compile(GL_FRAGMENT_SHADER, fragmentSource, &failure) : 0;
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    *error = std::string("render: the ") + name + " shader does not compile: " + failure;
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Has to come before the link, as the hint takes effect only when the program is next linked.
  if (enabled_) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them along with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  if (!linked(program)) {
    *error = std::string("render: the ") + name + " shader does not link: " + programLog(program);
    glDeleteProgram(program);
    return 0;
  }
  ++stats_.compiled;
  // Storing is best effort: whatever happens there, the linked program is still returned.
  if (enabled_) store(program, file, key);
  return program;
}

GLuint ProgramCache::load(const std::filesystem::path& file, const std::string& key) {
  // Only a regular file of a sane size: a FIFO, a folder or a link to a device there is refused without
  // blocking, and rebuilt like any other bad entry.
  OutsideFile read = readOutsideFile(file, kMaxBinaryFile);
  // An absent file is the normal first-run case, so it is neither counted as rejected nor logged.
  if (read.status == OutsideFile::Status::Missing) return 0;
  const std::string& bytes = read.text;
  std::size_t at = 0;
  char magic[4] = {};
  GLenum format = 0;
  std::uint32_t keyLength = 0;
  std::uint64_t sum = 0;
  // The order matters: each take() moves at forward, and the key length is checked against the
  // remaining bytes before the key is viewed. The strict comparison demands something after the
  // key.
  bool ok = read.status == OutsideFile::Status::Read && take(bytes, at, magic) &&
            std::equal(magic, magic + 4, kMagic) && take(bytes, at, format) && take(bytes, at, keyLength) &&
            bytes.size() - at > keyLength && std::string_view(bytes.data() + at, keyLength) == key;
  if (ok) {
    at += keyLength;
    // The body is checked before the driver sees it: another program's binary under this key, or a flipped
    // byte, is never drawn with.
    ok = take(bytes, at, sum) && at < bytes.size() && checksum(std::string_view(bytes).substr(at)) == sum;
  }
  GLuint program = 0;
  if (ok) {
    program = glCreateProgram();
    glProgramBinary(program, format, bytes.data() + at, static_cast<GLsizei>(bytes.size() - at));
    ok = linked(program);
  }
  if (ok) return program;
  // Another driver's binary, a damaged file or an old format: gone, so the rebuilt one takes its place.
  if (program != 0) glDeleteProgram(program);
  // A refused binary can leave GL errors set; they are drained so a later glGetError does not
  // blame an unrelated call.
  while (glGetError() != GL_NO_ERROR) {
  }
  ++stats_.rejected;
  Log::info("render: a stored shader program was refused and is rebuilt (" + file.filename().string() +
            (read.why.empty() ? "" : ": " + read.why) + ")");
  // An entry that was refused without being read is not removed.
  if (read.status == OutsideFile::Status::Read) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
  return 0;
}

void ProgramCache::store(GLuint program, const std::filesystem::path& file, const std::string& key) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  // The driver has no binary to give for this program, so nothing is written and the cache stays
  // on.
  if (length <= 0) return;
  std::vector<char> binary(static_cast<std::size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, binary.data());
  if (written <= 0) return;
  const std::string_view body(binary.data(), static_cast<std::size_t>(written));
  // Tag, format and key length take 4 bytes each and the checksum 8, so with a 100-byte key the
  // body starts at byte 120.
  std::string out(kMagic, 4);
  put(out, format);
  put(out, static_cast<std::uint32_t>(key.size()));
  out += key;
  put(out, checksum(body));
  out.append(body);
  // Only over nothing or a file of our own: a FIFO, a device or a folder someone put there stays.
  if (std::string why; !writableTarget(file, why)) {
    // Concerns this one path, so unlike the write failures below it leaves enabled_ set.
    Log::warning("render: cannot keep the shader cache file " + file.string() + " (" + why +
                 "); that program is compiled on every start");
    return;
  }
  // Written aside and renamed, so a run that stops half way never leaves half a binary to load.
  std::filesystem::path partial = file;
  // Appended to the full name, giving a .bin.part file in the same folder, so the rename stays
  // within one file system.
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
    // Logged before the clean-up, because remove() below reuses ec and would overwrite the
    // rename's error.
    Log::warning("render: cannot keep the shader cache file " + file.string() + ": " + ec.message() +
                 "; programs are not kept this run");
    std::filesystem::remove(partial, ec);
    enabled_ = false;
    return;
  }
  ++stats_.stored;
}

}  // namespace engine::render_detail
