#include "engine/render/frame_compositor.h"

#include "engine/base/log.h"

namespace engine::render {

namespace {

const char* kVertex = R"(
layout(location = 0) in vec2 a_pos;
uniform vec2 u_screen;
void main() {
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Both pictures cover the window, so a pixel's place in the window is its place in each: no
// texture coordinates to interpolate. The layer holds premultiplied colour.
const char* kStretchOnly = R"(
uniform sampler2D u_view;
uniform vec2 u_screen;
out vec4 o_color;
void main() {
  o_color = vec4(texture(u_view, gl_FragCoord.xy / u_screen).rgb, 1.0);
}
)";

const char* kStretchUi = R"(
uniform sampler2D u_view;
uniform sampler2D u_ui;
uniform vec2 u_screen;
out vec4 o_color;
void main() {
  vec2 at = gl_FragCoord.xy / u_screen;
  vec4 ui = texture(u_ui, at);
  o_color = vec4(ui.rgb + texture(u_view, at).rgb * (1.0 - ui.a), 1.0);
}
)";

const char* kUiOver = R"(
uniform sampler2D u_ui;
uniform vec2 u_screen;
out vec4 o_color;
void main() {
  o_color = texture(u_ui, gl_FragCoord.xy / u_screen);
}
)";

const char* const kNames[3] = {"compositor stretch", "compositor stretch and ui", "compositor ui over"};
const char* const kFragments[3] = {kStretchOnly, kStretchUi, kUiOver};

void push_quad(std::vector<float>& v, float x0, float y0, float x1, float y1) {
  const float q[12] = {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
  v.insert(v.end(), q, q + 12);
}

}  // namespace

std::vector<ShaderSource> compositor_shader_sources() {
  std::vector<ShaderSource> out;
  for (int i = 0; i < 3; ++i) out.push_back({kNames[i], kVertex, kFragments[i]});
  return out;
}

FrameCompositor::~FrameCompositor() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  view_.release();
  for (GLuint p : programs_)
    if (p) glDeleteProgram(p);
}

bool FrameCompositor::init() {
  for (int i = 0; i < program_count; ++i) {
    programs_[i] = build_program(kNames[i], kVertex, kFragments[i]);
    if (!programs_[i]) return false;
    glUseProgram(programs_[i]);
    glUniform1i(glGetUniformLocation(programs_[i], "u_view"), 0);
    glUniform1i(glGetUniformLocation(programs_[i], "u_ui"), 1);
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return true;
}

void FrameCompositor::bind_view_target(int width, int height) {
  // Linear, as the stretch by a blit was: the view's pixels blend into each other over the window's.
  view_.ensure(width, height, GL_LINEAR, GL_DEPTH_COMPONENT24, "compositor: view");
  glBindFramebuffer(GL_FRAMEBUFFER, view_.fbo);
  glViewport(0, 0, width, height);
}

void FrameCompositor::compose(int width, int height, bool stretch, GLuint ui_layer, const UiTiles& tiles) {
  if (width <= 0 || height <= 0) return;
  // Runs of tiles along each row, with UI and without.
  plain_.clear();
  layered_.clear();
  const bool have_tiles = ui_layer && tiles.width() == width && tiles.height() == height;
  const int columns = have_tiles ? tiles.columns() : 1, rows = have_tiles ? tiles.rows() : 1;
  const int tile = have_tiles ? tiles.tile() : std::max(width, height);
  for (int r = 0; r < rows; ++r) {
    const auto top = static_cast<float>(r * tile), bottom = static_cast<float>(std::min(height, (r + 1) * tile));
    for (int c = 0; c < columns;) {
      const bool ui = have_tiles && tiles.used(c, r);
      int e = c;
      while (e + 1 < columns && (have_tiles && tiles.used(e + 1, r)) == ui) ++e;
      const auto x0 = static_cast<float>(c * tile), x1 = static_cast<float>(std::min(width, (e + 1) * tile));
      // GL counts rows from the bottom.
      push_quad(ui ? layered_ : plain_, x0, static_cast<float>(height) - bottom, x1, static_cast<float>(height) - top);
      c = e + 1;
    }
  }
  if (!stretch) plain_.clear();  // the window already holds the view there
  if (plain_.empty() && layered_.empty()) return;

  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, ui_layer);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, stretch ? view_.color : 0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t floats = plain_.size() + layered_.size();
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(plain_.size() * sizeof(float)), plain_.data());
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(plain_.size() * sizeof(float)),
                  static_cast<GLsizeiptr>(layered_.size() * sizeof(float)), layered_.data());
  auto draw = [&](Program p, std::size_t first_float, std::size_t count_floats) {
    if (!count_floats) return;
    glUseProgram(programs_[p]);
    glUniform2f(glGetUniformLocation(programs_[p], "u_screen"), static_cast<float>(width), static_cast<float>(height));
    draw_arrays(GL_TRIANGLES, static_cast<GLint>(first_float / 2), static_cast<GLsizei>(count_floats / 2));
  };
  if (stretch) {
    glDisable(GL_BLEND);
    draw(stretch_only, 0, plain_.size());
    draw(stretch_ui, plain_.size(), layered_.size());
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draw(ui_over, plain_.size(), layered_.size());
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine::render
