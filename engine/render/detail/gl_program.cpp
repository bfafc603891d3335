/*
 * Owns one GL program name, obtained through the cache and deleted on rebuild or destruction.
 */
#include "engine/render/detail/gl_program.h"

#include "engine/render/detail/program_cache.h"

namespace engine::render_detail {

GlProgram::~GlProgram() {
  if (id_ != 0) glDeleteProgram(id_);
}

bool GlProgram::build(ProgramCache& cache, const char* name, std::string_view vertexSource,
                      std::string_view fragmentSource, std::string* error) {
  // The old program goes first, so a failed rebuild leaves none.
  if (id_ != 0) glDeleteProgram(id_);
  id_ = cache.build(name, vertexSource, fragmentSource, error);
  return id_ != 0;
}

}  // namespace engine::render_detail
