/*
 * Sorts the window's cells into those with UI and those without, then draws each group with a
 * shader that samples no texture it has no use for. init comes first, as compose and the quads
 * depend on its programs and vertex layout. For a stretched frame, bind_view_target makes the
 * view's target current, the scene is drawn, and the caller binds the destination framebuffer
 * again before compose, which draws into whatever is bound. All quads share one vertex buffer, the
 * plain ones ahead of the layered ones.
 */
#include "engine/render/frame_compositor.h"

#include "engine/base/log.h"

namespace engine::render {

namespace {

const char* kVertex = R"(
layout(location = 0) in vec2 a_pos;
uniform vec2 u_screen;
out vec2 v_uv;
void main() {
  // A 1/256 pixel's nudge: a window pixel's centre that falls on the edge between two of the
  // stretched view's pixels takes the same one in every quad, not as the interpolation rounds.
  v_uv = (a_pos + 1.0 / 256.0) / u_screen;
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Both pictures cover the window, so a pixel's place in the window is its place in each.
const char* kStretchOnly = R"(
uniform sampler2D u_view;
in vec2 v_uv;
out vec4 o_color;
void main() {
  o_color = texture(u_view, v_uv);
}
)";

const char* kStretchUi = R"(
uniform sampler2D u_view;
uniform sampler2D u_ui;
in vec2 v_uv;
out vec4 o_color;
void main() {
  vec4 ui = texture(u_ui, v_uv);
  o_color = vec4(ui.rgb + texture(u_view, v_uv).rgb * (1.0 - ui.a), 1.0);
}
)";

// The layer holds premultiplied colour.
const char* kUiOver = R"(
uniform sampler2D u_ui;
in vec2 v_uv;
out vec4 o_color;
void main() {
  o_color = texture(u_ui, v_uv);
}
)";

// Indexed by FrameCompositor::Program, as is kFragments: a change of order here must be made in
// that enum too.
const char* const kNames[3] = {"compositor stretch", "compositor stretch and ui", "compositor ui over"};
const char* const kFragments[3] = {kStretchOnly, kStretchUi, kUiOver};

// Two triangles, six vertices of two floats. compose reads the corners back by position: x0 and y0
// at 0 and 1, x1 at 2, y1 at 5.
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

// Deletes GL objects, so the context must still be current. Names still at 0 after a failed init
// are skipped.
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
    // A program that lacks one of these samplers gives location -1, which glUniform1i ignores, so
    // one loop serves all three.
    glUniform1i(glGetUniformLocation(programs_[i], "u_view"), 0);
    glUniform1i(glGetUniformLocation(programs_[i], "u_ui"), 1);
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // The vertex array remembers the buffer bound at this moment, so vbo_ has to be bound first.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return true;
}

void FrameCompositor::bind_view_target(int width, int height, bool smooth) {
  const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  // ensure sets the filter when it makes the texture anew; at an unchanged size it returns false,
  // and a new filter has to be set here.
  if (!view_.ensure(width, height, filter, GL_DEPTH_COMPONENT24, "compositor: view") && filter != view_filter_) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, view_.color);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  }
  view_filter_ = filter;
  glBindFramebuffer(GL_FRAMEBUFFER, view_.fbo);
  glViewport(0, 0, width, height);
}

void FrameCompositor::compose(int width, int height, bool stretch, GLuint ui_layer, const UiTiles& tiles) {
  layered_pixels_ = 0;
  if (width <= 0 || height <= 0) return;
  // Runs of cells along each row, with UI and without.
  plain_.clear();
  layered_.clear();
  // Tiles laid out for another window size are not used: the whole window then counts as one plain
  // cell and no layer is drawn.
  const bool have_tiles = ui_layer && tiles.width() == width && tiles.height() == height;
  const int columns = have_tiles ? tiles.cell_columns() : 1, rows = have_tiles ? tiles.cell_rows() : 1;
  const int cell = have_tiles ? tiles.cell() : std::max(width, height);
  for (int r = 0; r < rows; ++r) {
    // The last row and column may be cut short: with 64-pixel cells and a height of 720, row 11
    // runs from 704 to 720, not 768.
    const auto top = static_cast<float>(r * cell), bottom = static_cast<float>(std::min(height, (r + 1) * cell));
    for (int c = 0; c < columns;) {
      const bool ui = have_tiles && tiles.covered(c, r);
      int e = c;
      while (e + 1 < columns && (have_tiles && tiles.covered(e + 1, r)) == ui) ++e;
      const auto x0 = static_cast<float>(c * cell), x1 = static_cast<float>(std::min(width, (e + 1) * cell));
      // GL counts rows from the bottom.
      push_quad(ui ? layered_ : plain_, x0, static_cast<float>(height) - bottom, x1, static_cast<float>(height) - top);
      c = e + 1;
    }
  }
  if (!stretch) plain_.clear();  // the window already holds the view there
  for (std::size_t i = 0; i + 12 <= layered_.size(); i += 12)
    layered_pixels_ += static_cast<long long>((layered_[i + 2] - layered_[i]) * (layered_[i + 5] - layered_[i + 1]));
  // Leaves before any GL state is touched.
  if (plain_.empty() && layered_.empty()) return;

  glViewport(0, 0, width, height);
  // Depth, culling or scissor state left by earlier drawing could drop parts of the quads. These
  // three stay off afterwards.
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
  // Null data asks for fresh storage, so the driver need not wait for a draw still reading the old
  // contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(plain_.size() * sizeof(float)), plain_.data());
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(plain_.size() * sizeof(float)),
                  static_cast<GLsizeiptr>(layered_.size() * sizeof(float)), layered_.data());
  auto draw = [&](Program p, std::size_t first_float, std::size_t count_floats) {
    if (!count_floats) return;
    glUseProgram(programs_[p]);
    glUniform2f(glGetUniformLocation(programs_[p], "u_screen"), static_cast<float>(width), static_cast<float>(height));
    // Two floats make a vertex: after one plain quad of 12 floats, the layered quads start at
    // vertex 6.
    draw_arrays(GL_TRIANGLES, static_cast<GLint>(first_float / 2), static_cast<GLsizei>(count_floats / 2));
  };
  if (stretch) {
    // These shaders write the finished pixel; blending would mix in the window's old contents.
    glDisable(GL_BLEND);
    draw(stretch_only, 0, plain_.size());
    draw(stretch_ui, plain_.size(), layered_.size());
  } else {
    glEnable(GL_BLEND);
    // Colour already carries its alpha, so the source factor is one; GL_SRC_ALPHA would apply
    // alpha twice and darken soft edges.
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
