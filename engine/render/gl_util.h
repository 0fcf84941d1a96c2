#pragma once
// Small OpenGL helpers: shaders written once for GLSL ES 3.0 and desktop GLSL 3.30, and the
// frame's draw-call and triangle counters for the debug overlay.
#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace engine::render {

enum class GlslDialect { desktop_330, es_300 };

// The version line (and, for ES, default precisions) put in front of a shader body. Bodies use
// only what both dialects share, so a phone port needs no new shaders.
std::string shader_header(GlslDialect dialect);

// Compiles and links; logs the driver's message and returns 0 on failure.
GLuint build_program(std::string_view name, std::string_view vertex_body, std::string_view fragment_body,
                     GlslDialect dialect = GlslDialect::desktop_330);

struct ShaderSource {
  const char* name;
  const char* vertex;
  const char* fragment;
};

struct FrameStats {
  int draw_calls = 0;
  long long triangles = 0;
  void reset() { draw_calls = 0, triangles = 0; }
};
FrameStats& frame_stats();

// Counted draws, so the overlay reports what the frame really cost.
void draw_elements(GLenum mode, GLsizei count, GLenum type, const void* offset);
void draw_elements_instanced(GLenum mode, GLsizei count, GLenum type, const void* offset, GLsizei instances);
void draw_arrays(GLenum mode, GLint first, GLsizei count);

}  // namespace engine::render
