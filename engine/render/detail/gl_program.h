#pragma once
// A linked GLSL ES program that frees itself. Internal to the renderer.

#include <GLES3/gl3.h>

#include <string>
#include <string_view>

namespace engine::render_detail {

class ProgramCache;

/// One shader program; build() links it (or loads its stored binary), uniform() looks names up.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Builds the program through the cache; on failure writes one line naming the program to *error.
  bool build(ProgramCache& cache, const char* name, std::string_view vertexSource,
             std::string_view fragmentSource, std::string* error);
  /// True once built.
  bool built() const { return id_ != 0; }
  /// Makes the program current.
  void use() const { glUseProgram(id_); }
  /// Location of a uniform, -1 if the compiler dropped it.
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

}  // namespace engine::render_detail
