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

// A texture to draw into, with a depth buffer of `depth_format` (0: none), made again at a new
// size. The texture clamps at its edges and filters with `filter`; the texture binding is kept.
struct RenderTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;

  // Makes the target this size if it is not; returns whether it was made anew (the target is
  // then bound as the framebuffer). `what` names it in the log when the driver refuses it.
  bool ensure(int w, int h, GLint filter, GLenum depth_format, const char* what);
  void release();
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
