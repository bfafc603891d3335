#pragma once
// A compiled and linked GLSL ES program that frees itself. Internal to the renderer.

#include <GLES3/gl3.h>

#include <string>

namespace engine::render_detail {

/// One shader program; build() compiles and links, uniform() looks names up.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles both stages and links them; on failure writes one line naming the program to *error.
  bool build(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error);
  /// Makes the program current.
  void use() const { glUseProgram(id_); }
  /// Location of a uniform, -1 if the compiler dropped it.
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

}  // namespace engine::render_detail
