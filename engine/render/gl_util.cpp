/*
 * Builds shader programs from a dialect header and two bodies, manages resizable draw targets, and
 * wraps the draw calls so that each adds to one shared set of counters. Failures are logged and
 * reported as a 0 program or, for a target, by the log alone. Everything here acts on the current
 * GL context.
 */
#include "engine/render/gl_util.h"

#include <vector>

#include "engine/base/log.h"

namespace engine::render {

// GLSL wants the version line ahead of any other code, so bodies carry none. ES fragment shaders
// have no default precision for float or sampler2DShadow, hence the extra lines.
std::string shader_header(GlslDialect dialect) {
  if (dialect == GlslDialect::es_300)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
  return "#version 330 core\n";
}

namespace {

GLuint compile(std::string_view name, GLenum stage, const std::string& source) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  // With no lengths passed, GL reads up to the terminating zero, which c_str() supplies.
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed char, so msg is a valid empty string even when the driver has no log.
    std::vector<char> msg(static_cast<std::size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, msg.data());
    log::error("shader {} ({}): {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", msg.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint build_program(std::string_view name, std::string_view vertex_body, std::string_view fragment_body,
                     GlslDialect dialect) {
  std::string head = shader_header(dialect);
  GLuint vs = compile(name, GL_VERTEX_SHADER, head + std::string(vertex_body));
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, head + std::string(fragment_body));
  // Checked after both stages are compiled, so errors in both are logged in one run.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // An attached shader is only marked here and goes when the program is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> msg(static_cast<std::size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(p, len, nullptr, msg.data());
    log::error("shader {} (link): {}", name, msg.data());
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// One instance for the whole process; the counts grow until reset() is called.
FrameStats& frame_stats() {
  static FrameStats stats;
  return stats;
}

// Strips, fans and lines add 0 triangles, though their draw calls still count.
static long long triangles_of(GLenum mode, long long count) { return mode == GL_TRIANGLES ? count / 3 : 0; }

void draw_elements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
  glDrawElements(mode, count, type, offset);
  frame_stats().draw_calls++;
  frame_stats().triangles += triangles_of(mode, count);
}

void draw_elements_instanced(GLenum mode, GLsizei count, GLenum type, const void* offset, GLsizei instances) {
  glDrawElementsInstanced(mode, count, type, offset, instances);
  frame_stats().draw_calls++;
  // 36 indices drawn 10 times add 12 * 10 = 120 triangles but one draw call.
  frame_stats().triangles += triangles_of(mode, count) * instances;
}

void draw_arrays(GLenum mode, GLint first, GLsizei count) {
  glDrawArrays(mode, first, count);
  frame_stats().draw_calls++;
  frame_stats().triangles += triangles_of(mode, count);
}

bool RenderTarget::ensure(int w, int h, GLint filter, GLenum depth_format, const char* what) {
  // Size is the sole test: a different filter or depth format at the same size changes nothing,
  // and the framebuffer binding is left alone.
  if (fbo && w == width && h == height) return false;
  if (!fbo) glGenFramebuffers(1, &fbo);
  if (!color) glGenTextures(1, &color);
  if (depth_format && !depth) glGenRenderbuffers(1, &depth);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, color);
  // Allocates without filling: the contents are undefined until something is drawn or cleared.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  if (depth_format) {
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depth_format, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) log::error("{} target incomplete", what);
  // Recorded even for an incomplete target, so the error is logged once per remake rather than at
  // each call.
  width = w;
  height = h;
  return true;
}

// Ends with all names and sizes at zero, so a second release does nothing and ensure can build the
// target again.
void RenderTarget::release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteTextures(1, &color);
  if (depth) glDeleteRenderbuffers(1, &depth);
  *this = {};
}

}  // namespace engine::render
