#include "engine/render/detail/gl_program.h"

#include <vector>

namespace engine::render_detail {
namespace {

// The first line of a compiler or linker message; enough to find the fault.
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

GLuint compile(GLenum stage, const char* source, std::string* failure) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  *failure = shaderLog(shader);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_ != 0) glDeleteProgram(id_);
}

bool GlProgram::build(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string* error) {
  std::string failure;
  GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, &failure);
  GLuint fragment = vertex != 0 ? compile(GL_FRAGMENT_SHADER, fragmentSource, &failure) : 0;
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    *error = std::string("Renderer: the ") + name + " shader does not compile: " + failure;
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vertex);
  glAttachShader(id_, fragment);
  glLinkProgram(id_);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return true;
  *error = std::string("Renderer: the ") + name + " shader does not link: " + programLog(id_);
  return false;
}

}  // namespace engine::render_detail
