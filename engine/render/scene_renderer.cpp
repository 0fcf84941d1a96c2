#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <span>
#include <tuple>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/base/hash.h"
#include "engine/base/log.h"
#include "engine/gen/mesh.h"
#include "engine/render/gl_util.h"
#include "engine/render/vertex_pack.h"

namespace engine::render {

namespace {

constexpr int kInstanceFloats = 20;  // model matrix (16) and colour (4)
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// The mesh shaders come in variants, each the one source below with some of these switched on,
// so that no pixel tests a uniform to learn what kind of batch it belongs to:
//   TEXTURED    the batch has a picture (most meshes carry none, and a fetch costs a software
//               rasteriser dearly);
//   SHADOWED    the sun's shadow map is looked up;
//   VERTEX_LIT  the sun, the sky's light and the haze's colour are worked out per vertex and the
//               pixel only mixes that colour with the fog: no shadows, no highlights (the cheap
//               path of the lowest quality level).
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
layout(location = 8) in vec4 i_color;
uniform mat4 u_view_proj;
#ifdef VERTEX_LIT
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_sky_color;
uniform vec3 u_ground_color;
uniform vec3 u_fog_color;
uniform vec3 u_zenith;
uniform vec3 u_eye;
out vec3 v_away;  // from the eye, for the fog: linear across a triangle, so exact per pixel
out vec3 v_haze;
#else
out vec3 v_world;
out vec3 v_normal;
#endif
#ifdef TEXTURED
out vec2 v_uv;
#endif
out vec4 v_color;
// Kept lean: a software rasteriser shades vertices on one thread but pixels on all of them, so
// the sun's shadow coordinates are worked out per pixel.
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
  // Inverse-transpose for rotation * scale without a per-instance matrix inverse.
  vec3 s2 = vec3(dot(i_model0.xyz, i_model0.xyz), dot(i_model1.xyz, i_model1.xyz), dot(i_model2.xyz, i_model2.xyz));
  vec3 normal = mat3(model) * (a_normal / max(s2, vec3(1e-8)));
#ifdef TEXTURED
  v_uv = a_uv;
#endif
#ifdef VERTEX_LIT
  // Faces are flat and culled from behind, so per vertex is per face for the sun and the sky.
  vec3 n = normalize(normal);
  float ndl = max(dot(n, u_to_sun), 0.0);
  vec3 ambient = mix(u_ground_color, u_sky_color, n.y * 0.5 + 0.5);
  vec4 base = a_color * i_color;
  v_color = vec4(base.rgb * (ambient + u_sun_color * ndl), base.a);
  vec3 away = world.xyz - u_eye;
  v_away = away;
  v_haze = mix(u_fog_color, u_zenith, pow(clamp(away.y / max(length(away), 1e-3), 0.0, 1.0), 0.55));
#else
  v_normal = normal;
  v_world = world.xyz;
  v_color = a_color * i_color;
#endif
  gl_Position = u_view_proj * world;
}
)";

const char* kMeshFragment = R"(
#ifdef TEXTURED
in vec2 v_uv;
uniform sampler2D u_texture;
#endif
in vec4 v_color;
uniform float u_fog_density;
uniform vec2 u_fade;  // the draw distance's fade into the sky: from, to (metres)
out vec4 o_color;

#ifdef VERTEX_LIT
in vec3 v_away;
in vec3 v_haze;

void main() {
#ifdef TEXTURED
  vec4 base = v_color * texture(u_texture, v_uv);
#else
  vec4 base = v_color;
#endif
  float d2 = dot(v_away, v_away);
  float fog = max(1.0 - exp(-d2 * u_fog_density * u_fog_density), smoothstep(u_fade.x, u_fade.y, sqrt(d2)));
  o_color = vec4(mix(base.rgb, v_haze, clamp(fog, 0.0, 1.0)), base.a);
}
#else
in vec3 v_world;
in vec3 v_normal;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_sky_color;
uniform vec3 u_ground_color;
uniform vec3 u_fog_color;
uniform vec3 u_zenith;
uniform vec3 u_eye;
#ifdef SHADOWED
uniform mat4 u_light_view_proj;
uniform vec4 u_shadow_clip;  // where in the map shadows fall: from u, v to u, v
uniform sampler2DShadow u_shadow_map;

float sun_visibility(float ndl) {
  // The sun's projection is orthographic: no divide.
  vec3 p = (u_light_view_proj * vec4(v_world, 1.0)).xyz * 0.5 + 0.5;
  if (p.x <= u_shadow_clip.x || p.x >= u_shadow_clip.z || p.y <= u_shadow_clip.y || p.y >= u_shadow_clip.w || p.z >= 1.0)
    return 1.0;
  float bias = 0.0008 + 0.0025 * (1.0 - ndl);
  float z = p.z - bias;
  // One linear-filtered compare: the hardware blends four depth tests into a soft edge.
  return texture(u_shadow_map, vec3(p.xy, z));
}
#endif

void main() {
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
#ifdef TEXTURED
  vec4 base = v_color * texture(u_texture, v_uv);
#else
  vec4 base = v_color;
#endif
  float ndl = max(dot(n, u_to_sun), 0.0);
  vec3 ambient = mix(u_ground_color, u_sky_color, n.y * 0.5 + 0.5);
  vec3 view = normalize(u_eye - v_world);
  vec3 h = normalize(view + u_to_sun);
  // max(n.h, 0)^48 by squaring (cheaper than pow on software GL).
  float s1 = max(dot(n, h), 0.0);
  float s2 = s1 * s1;
  float s4 = s2 * s2;
  float s8 = s4 * s4;
  float s16 = s8 * s8;
  float spec = s16 * s16 * s16 * 0.18;
#ifdef SHADOWED
  // Faces turned from the sun get no sunlight whatever the shadow map says: skip the lookup.
  float vis = ndl > 0.0 ? sun_visibility(ndl) : 0.0;
#else
  float vis = ndl > 0.0 ? 1.0 : 0.0;
#endif
  vec3 lit = base.rgb * (ambient + u_sun_color * ndl * vis) + u_sun_color * spec * vis;
  vec3 away = v_world - u_eye;
  float dist = length(away);
  float d = dist * u_fog_density;
  float fog = max(1.0 - exp(-d * d), smoothstep(u_fade.x, u_fade.y, dist));
  // Haze takes the colour of the sky behind, as the sky pass paints it, so what fades out at the
  // draw distance leaves no silhouette.
  vec3 haze = mix(u_fog_color, u_zenith, pow(clamp(away.y / max(dist, 1e-3), 0.0, 1.0), 0.55));
  o_color = vec4(mix(lit, haze, clamp(fog, 0.0, 1.0)), base.a);
}
#endif
)";

const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
uniform mat4 u_light_view_proj;
void main() {
  gl_Position = u_light_view_proj * mat4(i_model0, i_model1, i_model2, i_model3) * vec4(a_position, 1.0);
}
)";

const char* kDepthFragment = R"(
void main() {}
)";

const char* kSkyVertex = R"(
uniform mat4 u_inv_view_proj;
uniform vec3 u_eye;
out vec3 v_ray;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  // The way from the eye to the far plane: the far plane's points share one w, so the ray is
  // linear across the screen and its corners' rays interpolate exactly.
  vec4 far_point = u_inv_view_proj * vec4(p, 1.0, 1.0);
  v_ray = far_point.xyz / far_point.w - u_eye;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 v_ray;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
out vec4 o_color;
void main() {
  vec3 dir = normalize(v_ray);
  float up = dir.y;
  vec3 sky = mix(u_horizon, u_zenith, pow(clamp(up, 0.0, 1.0), 0.55));
  // Below the horizon lies ground too far to draw, faded into the haze as the meshes fade: the
  // horizon's colour, so a high camera sees no band between the city's edge and the sky.
  vec3 c = up >= 0.0 ? sky : u_horizon;
  float sun = max(dot(dir, u_to_sun), 0.0);
  // A small disc and a wide glow, without pow (dear on software GL).
  float s2 = sun * sun;
  float s4 = s2 * s2;
  float glow = s4 * s4 * s4;
  c += u_sun_color * (smoothstep(0.9986, 0.9993, sun) * 1.5 + glow * 0.18);
  o_color = vec4(c, 1.0);
}
)";

// Water: the mesh pass's vertices; per pixel, ripples from a few travelling waves bend the
// normal, which reflects the sky and the sun (a Fresnel mix: clear looking down, a mirror at a
// grazing angle). Assumes a level surface.
const char* kWaterFragment = R"(
in vec3 v_world;
in vec4 v_color;
uniform vec3 u_eye;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform vec2 u_fade;
uniform float u_time;
uniform float u_planar;          // 1 when u_reflection holds this frame's mirrored scene
uniform sampler2D u_reflection;  // the scene mirrored about the water, at reduced size
uniform vec2 u_screen;           // the target's size in pixels
out vec4 o_color;

float g_footprint;  // metres a pixel spans here

// Slope of one wave: direction, radians per metre, radians per second, height. Waves too fine
// for the pixels fade out instead of breaking into stripes in the distance.
vec2 slope(vec2 p, vec2 dir, float freq, float speed, float height) {
  float keep = clamp(1.5 - g_footprint * freq, 0.0, 1.0);
  return dir * (cos(dot(p, dir) * freq + u_time * speed) * freq * height * keep);
}

void main() {
  vec2 p = v_world.xz;
  g_footprint = length(fwidth(p));
  vec2 g = slope(p, vec2(0.8, 0.6), 0.9, 1.3, 0.05) + slope(p, vec2(-0.5, 0.866), 1.7, 2.1, 0.025) +
           slope(p, vec2(0.1, -0.995), 3.3, 3.0, 0.012) + slope(p, vec2(-0.95, -0.312), 5.9, 4.3, 0.006);
  vec3 n = normalize(vec3(-g.x, 1.0, -g.y));
  vec3 view = normalize(u_eye - v_world);
  float ndv = clamp(dot(n, view), 0.0, 1.0);
  float k = 1.0 - ndv;
  float k2 = k * k;
  float fresnel = 0.02 + 0.98 * k2 * k2 * k;
  vec3 r = reflect(-view, n);
  vec3 sky = mix(u_horizon, u_zenith, pow(clamp(r.y, 0.0, 1.0), 0.55));
  if (u_planar > 0.5) {
    // The mirrored scene where this pixel looks, nudged by the ripples.
    vec2 uv = gl_FragCoord.xy / u_screen + n.xz * 0.2;
    sky = texture(u_reflection, clamp(uv, vec2(0.002), vec2(0.998))).rgb;
  }
  float s = max(dot(r, u_to_sun), 0.0);
  float glint = pow(s, 180.0) * 3.0 + pow(s, 24.0) * 0.12;
  // The water's own colour, lit by the sky from above and dimmer as the sun sinks.
  vec3 body = v_color.rgb * (0.45 + 0.55 * clamp(u_to_sun.y, 0.0, 1.0)) + u_horizon * 0.06;
  vec3 c = mix(body, sky, fresnel) + u_sun_color * glint;
  float dist = length(v_world - u_eye);
  float d = dist * u_fog_density;
  float fog = max(1.0 - exp(-d * d), smoothstep(u_fade.x, u_fade.y, dist));
  o_color = vec4(mix(c, u_fog_color, clamp(fog, 0.0, 1.0)), 1.0);
}
)";

// "water.WxD": a level rectangle W by D metres, its middle at the origin; none for a bad name.
std::optional<gen::Mesh> water_mesh(const std::string& name) {
  std::string rest = name.substr(6);
  std::size_t x = rest.find('x');
  if (x == std::string::npos) return std::nullopt;
  char* end = nullptr;
  float w = std::strtof(rest.c_str(), &end);
  if (end != rest.c_str() + x) return std::nullopt;
  float d = std::strtof(rest.c_str() + x + 1, &end);
  if (end != rest.c_str() + rest.size()) return std::nullopt;
  if (!(w > 0 && w <= 10000 && d > 0 && d <= 10000)) return std::nullopt;
  return gen::plane(w, d);
}

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }
void uniform3(GLuint program, const char* name, Vec3 v) { glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z); }
void uniform_mat(GLuint program, const char* name, const Mat4& m) {
  glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, m.m);
}

// The mesh shader's variants, by their switches: a bit each (see kMeshVertex). The vertex-lit
// path draws no shadows, so it has no shadowed variant.
constexpr unsigned kTextured = 1, kShadowed = 2, kVertexLit = 4;
constexpr unsigned kMeshVariants = 8;
bool variant_exists(unsigned v) { return !((v & kVertexLit) && (v & kShadowed)); }

struct VariantSource {
  std::string name, vertex, fragment;
};
const VariantSource& mesh_variant(unsigned v) {
  static const std::array<VariantSource, kMeshVariants> all = [] {
    std::array<VariantSource, kMeshVariants> out;
    for (unsigned i = 0; i < kMeshVariants; ++i) {
      std::string defines, name = "mesh";
      if (i & kTextured) defines += "#define TEXTURED\n", name += ", textured";
      if (i & kShadowed) defines += "#define SHADOWED\n", name += ", shadowed";
      if (i & kVertexLit) defines += "#define VERTEX_LIT\n", name += ", lit per vertex";
      out[i] = {name, defines + kMeshVertex, defines + kMeshFragment};
    }
    return out;
  }();
  return all[v];
}

}  // namespace

std::vector<ShaderSource> scene_shader_sources() {
  std::vector<ShaderSource> out;
  for (unsigned v = 0; v < kMeshVariants; ++v)
    if (variant_exists(v)) {
      const VariantSource& m = mesh_variant(v);
      out.push_back({m.name.c_str(), m.vertex.c_str(), m.fragment.c_str()});
    }
  for (ShaderSource s : {ShaderSource{"shadow depth", kDepthVertex, kDepthFragment}, ShaderSource{"sky", kSkyVertex, kSkyFragment},
                         ShaderSource{"water", kMeshVertex, kWaterFragment}})
    out.push_back(s);
  return out;
}

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() {
  for (auto& [name, m] : meshes_) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
  }
  for (auto& [name, t] : textures_)
    if (t && t != white_texture_) glDeleteTextures(1, &t);
  if (white_texture_) glDeleteTextures(1, &white_texture_);
  if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
  if (sky_vao_) glDeleteVertexArrays(1, &sky_vao_);
  if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
  if (still_fbo_) glDeleteFramebuffers(1, &still_fbo_);
  if (still_texture_) glDeleteTextures(1, &still_texture_);
  reflection_.release();
  if (shadow_texture_) glDeleteTextures(1, &shadow_texture_);
  for (GLuint p : {depth_program_, sky_program_, water_program_})
    if (p) glDeleteProgram(p);
  for (GLuint p : mesh_programs_)
    if (p) glDeleteProgram(p);
}

bool SceneRenderer::init(PictureLoader pictures) {
  pictures_ = std::move(pictures);
  // The plain variant now, so a driver that cannot build the mesh shader fails here; the others
  // when a frame first needs them.
  depth_program_ = build_program("shadow depth", kDepthVertex, kDepthFragment);
  sky_program_ = build_program("sky", kSkyVertex, kSkyFragment);
  if (!mesh_program(0) || !depth_program_ || !sky_program_) return false;
  glGenVertexArrays(1, &sky_vao_);
  glGenBuffers(1, &instance_vbo_);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_texture_);
  glBindTexture(GL_TEXTURE_2D, white_texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

GLuint SceneRenderer::mesh_program(unsigned variant) {
  GLuint& p = mesh_programs_[variant];
  if (p || mesh_failed_[variant]) return p;
  const VariantSource& source = mesh_variant(variant);
  p = build_program(source.name, source.vertex, source.fragment);
  if (!p) {
    mesh_failed_[variant] = true;  // logged once by build_program; its batches are skipped
    return 0;
  }
  glUseProgram(p);
  glUniform1i(glGetUniformLocation(p, "u_shadow_map"), 1);
  glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
  return p;
}

bool SceneRenderer::use_mesh_program(unsigned variant) {
  const GLuint p = mesh_program(variant);
  if (!p) return false;
  glUseProgram(p);
  if (uniform_stamps_[variant] == mesh_uniforms_.stamp) return true;
  uniform_stamps_[variant] = mesh_uniforms_.stamp;
  const MeshUniforms& u = mesh_uniforms_;
  uniform_mat(p, "u_view_proj", u.view_proj);
  uniform_mat(p, "u_light_view_proj", u.light_view_proj);
  glUniform4fv(glGetUniformLocation(p, "u_shadow_clip"), 1, u.shadow_clip.data());
  uniform3(p, "u_eye", u.eye);
  uniform3(p, "u_to_sun", u.to_sun);
  uniform3(p, "u_sun_color", u.sun_color);
  uniform3(p, "u_sky_color", u.sky_color);
  uniform3(p, "u_ground_color", u.ground_color);
  uniform3(p, "u_fog_color", u.fog_color);
  uniform3(p, "u_zenith", u.zenith);
  glUniform1f(glGetUniformLocation(p, "u_fog_density"), u.fog_density);
  glUniform2f(glGetUniformLocation(p, "u_fade"), u.fade_start, u.fade_end);
  return true;
}

unsigned SceneRenderer::mesh_variant_for(const Batch& b, bool shadowed) const {
  unsigned v = b.texture != white_texture_ ? kTextured : 0;
  if (!settings_.pixel_lighting) return v | kVertexLit;
  return shadowed ? v | kShadowed : v;
}

// Built when water first shows: most scenes have none, and a software GL compiles every program
// it is given (the leak checker of sanitizer builds also trips over what that leaves behind).
bool SceneRenderer::water_ready() {
  if (water_program_) return true;
  if (water_failed_) return false;
  water_program_ = build_program("water", kMeshVertex, kWaterFragment);
  if (!water_program_) {
    water_failed_ = true;  // logged once by build_program; the water is skipped from now on
    return false;
  }
  glUseProgram(water_program_);
  glUniform1i(glGetUniformLocation(water_program_, "u_reflection"), 2);
  return true;
}

bool SceneRenderer::mesh_known(const std::string& name) { return mesh(name).ok; }

const SceneRenderer::GpuMesh& SceneRenderer::mesh(const std::string& name) {
  auto it = meshes_.find(name);
  if (it != meshes_.end()) return it->second;
  GpuMesh& g = meshes_[name];
  bool water = name.rfind("water.", 0) == 0;
  auto m = water ? water_mesh(name) : gen::mesh_by_name(name);
  if (!m || m->empty()) {
    log::warning("renderer: no mesh named '{}'", name);
    return g;
  }
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ebo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  // Packed normals, byte colours and 16-bit indices where they fit: 28 bytes a vertex, not 48.
  if (auto packed = pack_vertices(m->vertices)) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed->size() * sizeof(PackedVertex)), packed->data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(PackedVertex));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, position)));
    glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, color)));
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(gen::Vertex)),
                 m->vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(gen::Vertex));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(gen::Vertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(gen::Vertex, normal)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(gen::Vertex, uv)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(gen::Vertex, color)));
  }
  for (GLuint a = 0; a <= 3; ++a) glEnableVertexAttribArray(a);
  if (auto narrow = narrow_indices(m->indices, m->vertices.size())) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(narrow->size() * sizeof(std::uint16_t)),
                 narrow->data(), GL_STATIC_DRAW);
    g.index_type = GL_UNSIGNED_SHORT;
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(std::uint32_t)),
                 m->indices.data(), GL_STATIC_DRAW);
    g.index_type = GL_UNSIGNED_INT;
  }
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  for (GLuint a = 4; a <= 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  g.index_count = static_cast<GLsizei>(m->indices.size());
  m->compute_bounds();
  g.centre = (m->bounds_min + m->bounds_max) * 0.5f;
  g.radius = (m->bounds_max - m->bounds_min).length() * 0.5f;
  g.bounds_min = m->bounds_min;
  g.bounds_max = m->bounds_max;
  g.water = water;
  g.ok = true;
  return g;
}

GLuint SceneRenderer::texture(const std::string& name) {
  if (name.empty()) return white_texture_;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  GLuint& t = textures_[name];
  t = white_texture_;
  std::optional<Picture> p = pictures_ ? pictures_(name) : std::nullopt;
  if (!p || p->width <= 0 || p->height <= 0) {
    log::warning("renderer: no picture named '{}'", name);
    return t;
  }
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->width, p->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p->rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t;
}

namespace {

// Frustum planes (a, b, c, d with a normal pointing inside) of a view-projection matrix.
struct Planes {
  float p[6][4];
  int count = 6;
};
Planes planes_of(const Mat4& m, bool sides_only) {
  Planes out;
  out.count = sides_only ? 4 : 6;
  for (int i = 0; i < 3; ++i)
    for (int sign = 0; sign < 2; ++sign) {
      float* pl = out.p[i * 2 + sign];
      float k = sign ? -1.0f : 1.0f;
      for (int c = 0; c < 4; ++c) pl[c] = m.at(3, c) + k * m.at(i, c);
      float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
      if (len > 0)
        for (float& v : std::span<float>(pl, 4)) v /= len;
    }
  return out;
}
bool sphere_inside(const Planes& pl, Vec3 c, float r) {
  for (int i = 0; i < pl.count; ++i)
    if (pl.p[i][0] * c.x + pl.p[i][1] * c.y + pl.p[i][2] * c.z + pl.p[i][3] < -r) return false;
  return true;
}

}  // namespace

const SceneRenderer::ShadowProxy* SceneRenderer::shadow_proxy(const std::string& name) {
  auto it = proxies_.find(name);
  if (it != proxies_.end()) return it->second ? &*it->second : nullptr;
  std::optional<ShadowProxy>& slot = proxies_[name];
  auto stand_in = gen::shadow_stand_in(name);
  if (!stand_in || !mesh(stand_in->body).ok) return nullptr;
  ShadowProxy p;
  p.body = stand_in->body;
  for (const auto& [part, t] : stand_in->parts) {
    if (!mesh(part).ok) return nullptr;
    p.parts.push_back({part, Mat4::pose(t.position, t.rotation, t.scale)});
  }
  slot = std::move(p);
  return &*slot;
}

const SceneRenderer::FarMeshes& SceneRenderer::far_meshes(const std::string& name) {
  auto it = far_meshes_.find(name);
  if (it != far_meshes_.end()) return it->second;
  FarMeshes out;
  if (auto far = gen::far_mesh_name(name))
    if (const GpuMesh& m = mesh(*far); m.ok) {
      out.far = &m;
      if (auto distant = gen::far_mesh_name(*far))
        if (const GpuMesh& d = mesh(*distant); d.ok) out.distant = &d;
    }
  return far_meshes_[name] = out;
}

const SceneRenderer::Resolved& SceneRenderer::resolve(std::size_t index, const DrawItem& item) {
  if (index == resolved_.size()) resolved_.emplace_back();
  Resolved& r = resolved_[index];
  if (r.mesh && r.mesh_name == item.mesh && r.picture_name == item.picture) return r;
  r.mesh_name = item.mesh;
  r.picture_name = item.picture;
  r.mesh = &mesh(item.mesh);
  r.texture = texture(item.picture);
  r.far = &far_meshes(item.mesh);
  return r;
}

void SceneRenderer::build_batches(const RenderScene& scene, const Mat4& view_proj, const Mat4* light_view_proj) {
  batches_.clear();
  shadow_batches_.clear();
  moving_batches_.clear();
  still_frames_next_.clear();
  proxy_items_.clear();
  // Last frame's groups are kept with their lists emptied, so a frame allocates nothing for them.
  for (auto* groups : {&seen_, &casting_still_, &casting_moving_})
    for (auto& [key, list] : *groups) list.clear();
  if (resolved_.size() > scene.items.size()) resolved_.resize(scene.items.size());
  Planes view_planes = planes_of(view_proj, false);
  // The sun's box: only its sides cull, so tall casters beyond its near face still cast.
  Planes light_planes = light_view_proj ? planes_of(*light_view_proj, true) : Planes{};
  Vec3 eye = scene.view.eye;
  // Past this distance the fog hides everything (exp(-2.6²) is about 0.1%): nothing to draw; nor
  // past the draw distance, where the fade into the sky is complete.
  float fog_end = scene.environment.fog_density > 0 ? 2.6f / scene.environment.fog_density : 1e30f;
  if (settings_.draw_distance > 0) fog_end = std::min(fog_end, settings_.draw_distance);
  const float far_distance = settings_.far_mesh_distance;
  for (std::size_t index = 0; index < scene.items.size(); ++index) {
    const DrawItem& item = scene.items[index];
    const Resolved& names = resolve(index, item);
    const GpuMesh& m = *names.mesh;
    if (!m.ok || item.color.a <= 0) continue;
    const float* c = item.model.m;
    float scale = std::sqrt(std::max({c[0] * c[0] + c[1] * c[1] + c[2] * c[2], c[4] * c[4] + c[5] * c[5] + c[6] * c[6],
                                      c[8] * c[8] + c[9] * c[9] + c[10] * c[10]}));
    Vec3 centre{c[0] * m.centre.x + c[4] * m.centre.y + c[8] * m.centre.z + c[12],
                c[1] * m.centre.x + c[5] * m.centre.y + c[9] * m.centre.z + c[13],
                c[2] * m.centre.x + c[6] * m.centre.y + c[10] * m.centre.z + c[14]};
    float radius = m.radius * scale;
    Key key{item.color.a < 0.999f, &m, names.texture, false};
    float distance = (centre - eye).length();
    const float gap = distance - radius;
    const bool in_sun_box = light_view_proj && sphere_inside(light_planes, centre, radius);
    if (gap < fog_end && sphere_inside(view_planes, centre, radius)) {
      // Distance to the nearest point of the bounds, so a long block switches when all of it is far.
      const GpuMesh* far = nullptr;
      if (gap > far_distance) {
        const FarMeshes& f = *names.far;
        far = gap > 2 * far_distance && f.distant ? f.distant : f.far;
      }
      seen_[{std::get<0>(key), far ? far : &m, std::get<2>(key), in_sun_box}].push_back({distance, &item});
    }
    if (item.cast_shadows && in_sun_box) {
      // A hash of the mesh and the pose: the same for a caster that has not moved.
      std::uint64_t pose = fnv1a(c, sizeof item.model.m);
      pose ^= reinterpret_cast<std::uintptr_t>(&m) * 0x9e3779b97f4a7c15ull;
      auto before = still_frames_.find(pose);
      int& frames = still_frames_next_[pose];
      frames = std::max(frames, std::min(before == still_frames_.end() ? 1 : before->second + 1, kStillFrames));
      auto& casting = frames >= kStillFrames ? casting_still_ : casting_moving_;
      if (const ShadowProxy* proxy = shadow_proxy(item.mesh)) {
        proxy_items_.push_back({proxy->body, "", item.model, item.color, true});
        casting[{false, &mesh(proxy->body), white_texture_, false}].push_back({0, &proxy_items_.back()});
        for (const auto& [part, pose] : proxy->parts) {
          proxy_items_.push_back({part, "", item.model * pose, item.color, true});
          casting[{false, &mesh(part), white_texture_, false}].push_back({0, &proxy_items_.back()});
        }
      } else {
        // What the far mesh leaves out is finer than a shadow texel: cast with it at any distance.
        const GpuMesh* plain = names.far->far;
        casting[plain ? Key{false, plain, std::get<2>(key), false} : key].push_back({0, &item});
      }
    }
  }
  std::size_t total = 0;
  for (auto& [key, list] : seen_) total += list.size();
  for (auto& [key, list] : casting_still_) total += list.size();
  for (auto& [key, list] : casting_moving_) total += list.size();
  instance_data_.resize(total * kInstanceFloats);
  std::size_t at = 0;
  auto emit = [&](std::map<Key, std::vector<Entry>>& groups, std::vector<Batch>& out, bool sort) {
    for (auto& [key, list] : groups) {
      if (list.empty()) continue;
      // Near to far, so the depth test rejects hidden pixels before they are shaded; see-through
      // ones far to near, so they blend over what is behind them.
      if (sort) {
        bool translucent = std::get<0>(key);
        std::sort(list.begin(), list.end(), [translucent](const Entry& a, const Entry& b) {
          return translucent ? a.distance > b.distance : a.distance < b.distance;
        });
      }
      out.push_back({std::get<1>(key), std::get<2>(key), std::get<0>(key), at, list.size(), list.front().distance, std::get<3>(key)});
      for (const Entry& e : list) {
        float* o = &instance_data_[at * kInstanceFloats];
        std::copy(e.item->model.m, e.item->model.m + 16, o);
        o[16] = e.item->color.r, o[17] = e.item->color.g, o[18] = e.item->color.b, o[19] = e.item->color.a;
        ++at;
      }
    }
  };
  emit(seen_, batches_, true);
  shadow_first_ = at;
  emit(casting_still_, shadow_batches_, false);
  still_count_ = at - shadow_first_;
  moving_first_ = at;
  emit(casting_moving_, moving_batches_, false);
  moving_count_ = at - moving_first_;
  still_frames_.swap(still_frames_next_);
  // Opaque batches nearest first too, so what stands in front is drawn before what it hides and the
  // depth test spares the hidden pixels their shading; see-through ones farthest first (their
  // `nearest` is then their farthest instance); huge meshes (the ground) after everything else.
  std::stable_sort(batches_.begin(), batches_.end(), [](const Batch& a, const Batch& b) {
    if (a.translucent != b.translucent) return b.translucent;
    return a.translucent ? a.nearest > b.nearest : a.nearest < b.nearest;
  });
  std::stable_partition(batches_.begin(), batches_.end(), [](const Batch& b) { return b.mesh->radius < 100; });
  drawn_instances_ = 0;
  for (auto& b : batches_) drawn_instances_ += b.count;

  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  if (total > instance_capacity_) instance_capacity_ = std::max<std::size_t>(total * 2, 256);
  // Fresh storage each frame, so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_ * kInstanceFloats * sizeof(float)), nullptr,
               GL_STREAM_DRAW);
  if (total > 0)
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instance_data_.size() * sizeof(float)), instance_data_.data());
}

void SceneRenderer::bind_instances(const GpuMesh& m, std::size_t first) {
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  const auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
  std::size_t base = first * kInstanceFloats * sizeof(float);
  for (GLuint a = 0; a < 5; ++a)
    glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
}

void SceneRenderer::ensure_shadow_target() {
  if (shadow_built_size_ == shadow_size_) return;
  make_shadow_target(shadow_fbo_, shadow_texture_, "renderer: shadow target incomplete");
  make_shadow_target(still_fbo_, still_texture_, "renderer: still shadow target incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  shadow_built_size_ = shadow_size_;
}

void SceneRenderer::make_shadow_target(GLuint& fbo, GLuint& texture, const char* incomplete) {
  if (!fbo) glGenFramebuffers(1, &fbo);
  if (!texture) glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadow_size_, shadow_size_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) log::error("{}", incomplete);
}

Mat4 SceneRenderer::shadow_matrix(const RenderScene& scene, std::array<float, 4>& clip) const {
  Vec3 dir = scene.sun->direction.normalized();
  if (dir.length() < 0.5f) dir = {0, -1, 0};
  float radius = settings_.shadow_distance * 0.5f;
  Vec3 forward = scene.view.rotation.rotate({0, 0, 1});
  Vec3 flat{forward.x, 0, forward.z};
  flat = flat.length() > 1e-3f ? flat.normalized() : Vec3{0, 0, 1};
  // Centre the box where the view meets the ground (what the player looks at), not too far out.
  float ahead = radius * 0.7f;
  if (forward.y < -0.05f) ahead = std::min(scene.view.eye.y / -forward.y * std::sqrt(1 - forward.y * forward.y), radius * 1.2f);
  Vec3 centre = scene.view.eye + flat * std::max(ahead, 0.0f);
  centre.y = 0;
  Vec3 up = std::fabs(dir.y) > 0.95f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  float depth = 200;
  Mat4 view = Mat4::look_along({0, 0, 0}, dir, up);
  // The box moves in whole steps (whole texels too, so edges do not crawl as the camera moves),
  // and reaches half a step further than the shadow distance, so what it asks is always inside.
  const float step = shadow_box_step();
  Vec3 c = view.transform_point(centre);
  // Shadows fall inside the box the shadow distance asks for (in whole texels), as they did when
  // the box followed the camera texel by texel: its edge slides, it does not jump by steps.
  const float texel = 2 * radius / static_cast<float>(settings_.shadow_map_size);
  const float asked_x = std::floor(c.x / texel) * texel, asked_y = std::floor(c.y / texel) * texel;
  c.x = std::round(c.x / step) * step;
  c.y = std::round(c.y / step) * step;
  c.z = std::round(c.z / step) * step;
  const float reach = radius + step * 0.5f;
  depth += step;
  Mat4 proj = Mat4::ortho(c.x - reach, c.x + reach, c.y - reach, c.y + reach, -c.z - depth, -c.z + depth);
  auto to_map = [&](float v, float middle) { return (v - (middle - reach)) / (2 * reach); };
  clip = {to_map(asked_x - radius, c.x), to_map(asked_y - radius, c.y), to_map(asked_x + radius, c.x),
          to_map(asked_y + radius, c.y)};
  return proj * view;
}

void SceneRenderer::draw_shadow_batches(const std::vector<Batch>& batches, GLuint fbo, const Mat4& light_view_proj) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, shadow_size_, shadow_size_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  // Faces towards the sun only: half the triangles to fill. (Storing back faces instead would
  // leak light under meshes open at the bottom, such as car bodies.)
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(depth_program_);
  uniform_mat(depth_program_, "u_light_view_proj", light_view_proj);
  for (const Batch& b : batches) {
    bind_instances(*b.mesh, b.first);
    draw_elements_instanced(GL_TRIANGLES, b.mesh->index_count, b.mesh->index_type, nullptr, static_cast<GLsizei>(b.count));
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::draw_shadow_map(const Mat4& light_view_proj) {
  const bool new_target = shadow_built_size_ != shadow_size_;
  ensure_shadow_target();
  // FNV-1a over the sun's matrix, the casters' instances and the batch layout: first the still
  // ones, then what moves.
  std::uint64_t key = kFnvSeed;
  auto mix = [&key](const void* data, std::size_t bytes) { key = fnv1a(data, bytes, key); };
  auto mix_batches = [&](const std::vector<Batch>& batches, std::size_t first, std::size_t count) {
    if (count) mix(&instance_data_[first * kInstanceFloats], count * kInstanceFloats * sizeof(float));
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the mesh pointer itself is what is hashed
    for (const Batch& b : batches) mix(&b.mesh, sizeof b.mesh), mix(&b.count, sizeof b.count);
  };
  mix(light_view_proj.m, sizeof light_view_proj.m);
  mix_batches(shadow_batches_, shadow_first_, still_count_);
  const std::uint64_t still_key = key;
  mix(&moving_count_, sizeof moving_count_);
  mix_batches(moving_batches_, moving_first_, moving_count_);
  shadow_redrawn_ = key != shadow_key_ || new_target;
  shadow_key_ = key;
  if (!shadow_redrawn_) return;
  still_redrawn_ = still_key != still_key_ || new_target;
  still_key_ = still_key;
  if (still_redrawn_) {
    glBindFramebuffer(GL_FRAMEBUFFER, still_fbo_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    draw_shadow_batches(shadow_batches_, still_fbo_, light_view_proj);
  }
  // The still casters' depths copied as they are (the same size and format: the driver copies
  // the memory), then the moving ones drawn over them.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, still_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow_fbo_);
  glBlitFramebuffer(0, 0, shadow_size_, shadow_size_, 0, 0, shadow_size_, shadow_size_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  if (moving_count_) draw_shadow_batches(moving_batches_, shadow_fbo_, light_view_proj);
}

int SceneRenderer::shadow_map_pixels() const {
  const float radius = settings_.shadow_distance * 0.5f;
  if (settings_.shadow_map_size <= 0 || radius <= 0) return settings_.shadow_map_size;
  const float reach = radius + shadow_box_step() * 0.5f;
  return static_cast<int>(std::ceil(static_cast<float>(settings_.shadow_map_size) * reach / radius));
}

void SceneRenderer::fade_range(float& start, float& end) const {
  if (settings_.draw_distance <= 0) {
    start = 1e30f, end = 2e30f;
    return;
  }
  end = settings_.draw_distance;
  start = end * (1 - std::clamp(settings_.draw_fade, 0.01f, 1.0f));
}

void SceneRenderer::render(const RenderScene& scene, int width, int height) {
  if (width <= 0 || height <= 0) return;
  GLint previous_fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_fbo);
  const auto target = static_cast<GLuint>(previous_fbo);

  const ViewSetup& v = scene.view;
  Vec3 forward = v.rotation.rotate({0, 0, 1});
  Vec3 up = v.rotation.rotate({0, 1, 0});
  Mat4 view = Mat4::look_along(v.eye, forward, up);
  Mat4 proj = Mat4::perspective(v.fov_y_deg * kDegToRad, static_cast<float>(width) / static_cast<float>(height), v.near_z,
                                v.far_z);
  Mat4 view_proj = proj * view;

  shadow_size_ = shadow_map_pixels();
  // Shadows are looked up per pixel: the vertex-lit path has none.
  bool shadows = settings_.shadows && settings_.pixel_lighting && scene.sun && scene.sun->shadows && shadow_size_ > 0;
  Mat4 light_vp;
  if (shadows) light_vp = shadow_matrix(scene, mesh_uniforms_.shadow_clip);
  build_batches(scene, view_proj, shadows ? &light_vp : nullptr);
  shadow_redrawn_ = still_redrawn_ = false;
  if (shadows) draw_shadow_map(light_vp);

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  // Depth only: the sky, drawn last, paints every pixel nothing else covers.
  glClear(GL_DEPTH_BUFFER_BIT);
  const Environment& env = scene.environment;
  Vec3 to_sun = scene.sun ? (-scene.sun->direction).normalized() : Vec3{0, 1, 0};
  Vec3 sun_color = scene.sun ? rgb(scene.sun->color) * scene.sun->intensity : Vec3{0, 0, 0};

  MeshUniforms& u = mesh_uniforms_;
  u.light_view_proj = light_vp;
  u.to_sun = to_sun;
  u.sun_color = sun_color;
  u.sky_color = rgb(env.sky_horizon) * env.ambient;
  u.ground_color = rgb(env.ground) * env.ambient;
  u.fog_color = rgb(env.sky_horizon);
  u.zenith = rgb(env.sky_zenith);
  u.fog_density = env.fog_density;
  fade_range(u.fade_start, u.fade_end);
  u.view_proj = view_proj;
  u.eye = v.eye;
  ++u.stamp;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadow_texture_ : 0);
  glActiveTexture(GL_TEXTURE0);
  reflected_ = settings_.water_mirror && settings_.mirror_scale > 0 &&
               render_reflection(scene, view, proj, width, height, to_sun, sun_color);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  // Opaque batches first; see-through ones after, blended.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // Sky last, at the far plane, only where nothing was drawn: no pixel is shaded twice.
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_FALSE);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      draw_sky(env, view_proj.inverse(), v.eye, to_sun, sun_color);
      glEnable(GL_CULL_FACE);
      glDepthFunc(GL_LESS);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    for (const Batch& b : batches_) {
      if (b.translucent != (pass == 1) || b.mesh->water) continue;
      if (!use_mesh_program(mesh_variant_for(b, shadows && b.in_sun_box))) continue;
      glBindTexture(GL_TEXTURE_2D, b.texture);
      bind_instances(*b.mesh, b.first);
      draw_elements_instanced(GL_TRIANGLES, b.mesh->index_count, b.mesh->index_type, nullptr, static_cast<GLsizei>(b.count));
    }
    // Water after the other opaque meshes: what stands in it hides its pixels first.
    if (pass == 0) draw_water(scene, view_proj, to_sun, sun_color, width, height);
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}


// The scene mirrored about the nearest visible water's level, drawn small into its own target:
// the opaque batches the camera sees (what the mirror shows lies mostly in view) and the sky.
// The near plane lies on the water, so nothing under it shows in the mirror.
// How many of a batch's instances (near to far) stand close enough to show in the mirror. Past
// kMirrorDistance the ripples and the haze leave little of them, and every instance drawn again
// costs the software renderer its vertices a second time.
std::size_t SceneRenderer::mirrored_count(const Batch& b, Vec3 eye) const {
  const float reach = kMirrorDistance + b.mesh->radius;
  std::size_t n = 0;
  for (; n < b.count; ++n) {
    const float* model = &instance_data_[(b.first + n) * kInstanceFloats];
    Vec3 d{model[12] - eye.x, model[13] - eye.y, model[14] - eye.z};
    if (dot(d, d) > reach * reach) break;
  }
  return n;
}

float SceneRenderer::water_distance(const Batch& water, Vec3 eye) const {
  Mat4 model;
  std::copy_n(&instance_data_[water.first * kInstanceFloats], 16, model.m);
  // The nearest point of the surface's box, found in its own frame.
  Vec3 local = model.inverse().transform_point(eye);
  const Vec3 lo = water.mesh->bounds_min, hi = water.mesh->bounds_max;
  Vec3 on{std::clamp(local.x, lo.x, hi.x), std::clamp(local.y, lo.y, hi.y), std::clamp(local.z, lo.z, hi.z)};
  return (model.transform_point(on) - eye).length();
}

float SceneRenderer::water_screen_share(const Batch& water, const Mat4& view_proj) const {
  Mat4 model;
  std::copy_n(&instance_data_[water.first * kInstanceFloats], 16, model.m);
  const Mat4 to_clip = view_proj * model;
  const Vec3 lo = water.mesh->bounds_min, hi = water.mesh->bounds_max;
  const float y = (lo.y + hi.y) / 2;
  const Vec3 corners[4] = {{lo.x, y, lo.z}, {hi.x, y, lo.z}, {hi.x, y, hi.z}, {lo.x, y, hi.z}};
  struct Clip {
    float x, y, w;
  };
  Clip c[4];
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = corners[i];
    auto row = [&](int r) { return to_clip.at(r, 0) * p.x + to_clip.at(r, 1) * p.y + to_clip.at(r, 2) * p.z + to_clip.at(r, 3); };
    c[i] = {row(0), row(1), row(3)};
  }
  // The outline cut at a plane just before the eye, then the screen box round what is left.
  constexpr float kNear = 1e-3f;
  float x0 = 1, x1 = -1, y0 = 1, y1 = -1;
  bool any = false;
  auto take = [&](float x, float yy, float w) {
    x = std::clamp(x / w, -1.0f, 1.0f), yy = std::clamp(yy / w, -1.0f, 1.0f);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, yy), y1 = std::max(y1, yy);
    any = true;
  };
  for (int i = 0; i < 4; ++i) {
    const Clip& a = c[i];
    const Clip& b = c[(i + 1) % 4];
    if (a.w > kNear) take(a.x, a.y, a.w);
    if ((a.w > kNear) != (b.w > kNear)) {
      float t = (kNear - a.w) / (b.w - a.w);
      take(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, kNear);
    }
  }
  return any ? (x1 - x0) * (y1 - y0) / 4 : 0;
}

bool SceneRenderer::render_reflection(const RenderScene& scene, const Mat4& view, const Mat4& proj, int width, int height,
                                      Vec3 to_sun, Vec3 sun_color) {
  // The water nearest the eye is the one mirrored; none within the mirror distance, no mirror
  // (far water is a sliver of the view, and the haze covers most of it).
  const Vec3 eye = scene.view.eye;
  const Batch* water = nullptr;
  float nearest = settings_.mirror_distance;
  for (const Batch& b : batches_)
    if (b.mesh->water)
      if (float d = water_distance(b, eye); d <= nearest) water = &b, nearest = d;
  if (!water || !water_ready()) return false;
  // A sliver of water (a pond seen low across its kerb) is not worth the scene drawn twice.
  if (water_screen_share(*water, proj * view) < kMirrorMinShare) return false;
  // Camera batches are near to far: the first instance is the batch's nearest water.
  const float* model = &instance_data_[water->first * kInstanceFloats];
  Vec3 point{model[12], model[13], model[14]};
  Vec3 normal = Vec3{model[4], model[5], model[6]}.normalized();
  if (dot(eye - point, normal) <= 0.05f) return false;  // at or under the surface: no mirror to see

  int w = std::max(1, static_cast<int>(static_cast<float>(width) * settings_.mirror_scale));
  int h = std::max(1, static_cast<int>(static_cast<float>(height) * settings_.mirror_scale));
  reflection_.ensure(w, h, GL_LINEAR, GL_DEPTH_COMPONENT16, "renderer: reflection");
  Mat4 mirror = Mat4::reflection(point, normal);
  Mat4 mirrored_view = view * mirror;
  // The water plane in the mirrored camera's view space, keeping what is above the water.
  const float world_plane[4] = {normal.x, normal.y, normal.z, -dot(normal, point)};
  float plane[4];
  mirrored_view.transform_plane(world_plane, plane);
  Mat4 clipped = Mat4::oblique_near(proj, plane) * mirrored_view;
  Vec3 mirrored_eye = mirror.transform_point(eye);

  glBindFramebuffer(GL_FRAMEBUFFER, reflection_.fbo);
  glViewport(0, 0, w, h);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // a mirror turns the winding round
  MeshUniforms& u = mesh_uniforms_;
  const Mat4 main_view_proj = u.view_proj;
  u.view_proj = clipped;
  u.eye = mirrored_eye;
  ++u.stamp;
  for (const Batch& b : batches_) {
    if (b.translucent || b.mesh->water) continue;
    std::size_t count = b.mesh->radius < 100 ? mirrored_count(b, eye) : b.count;
    if (count == 0) continue;
    // No shadows in the mirror: ripples hide them, and the pass stays cheap.
    if (!use_mesh_program(mesh_variant_for(b, false))) continue;
    glBindTexture(GL_TEXTURE_2D, b.texture);
    bind_instances(*b.mesh, b.first);
    draw_elements_instanced(GL_TRIANGLES, b.mesh->index_count, b.mesh->index_type, nullptr, static_cast<GLsizei>(count));
  }
  u.view_proj = main_view_proj;
  u.eye = eye;
  ++u.stamp;
  glFrontFace(GL_CCW);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  // Directions come from the plain mirrored projection; the oblique one bends only depth.
  draw_sky(scene.environment, (proj * mirrored_view).inverse(), mirrored_eye, to_sun, sun_color);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  return true;
}

void SceneRenderer::draw_sky(const Environment& env, const Mat4& inv_view_proj, Vec3 eye, Vec3 to_sun, Vec3 sun_color) {
  glUseProgram(sky_program_);
  uniform_mat(sky_program_, "u_inv_view_proj", inv_view_proj);
  uniform3(sky_program_, "u_eye", eye);
  uniform3(sky_program_, "u_zenith", rgb(env.sky_zenith));
  uniform3(sky_program_, "u_horizon", rgb(env.sky_horizon));
  uniform3(sky_program_, "u_to_sun", to_sun);
  uniform3(sky_program_, "u_sun_color", sun_color);
  glBindVertexArray(sky_vao_);
  draw_arrays(GL_TRIANGLES, 0, 3);
}

void SceneRenderer::draw_water(const RenderScene& scene, const Mat4& view_proj, Vec3 to_sun, Vec3 sun_color, int width,
                               int height) {
  bool any = false;
  for (const Batch& b : batches_) any = any || b.mesh->water;
  if (!any || !water_ready()) return;
  const Environment& env = scene.environment;
  glUseProgram(water_program_);
  uniform_mat(water_program_, "u_view_proj", view_proj);
  uniform3(water_program_, "u_eye", scene.view.eye);
  uniform3(water_program_, "u_to_sun", to_sun);
  uniform3(water_program_, "u_sun_color", sun_color);
  uniform3(water_program_, "u_zenith", rgb(env.sky_zenith));
  uniform3(water_program_, "u_horizon", rgb(env.sky_horizon));
  uniform3(water_program_, "u_fog_color", rgb(env.sky_horizon));
  glUniform1f(glGetUniformLocation(water_program_, "u_fog_density"), env.fog_density);
  float fade_start = 0, fade_end = 0;
  fade_range(fade_start, fade_end);
  glUniform2f(glGetUniformLocation(water_program_, "u_fade"), fade_start, fade_end);
  // Wrapped, so the waves keep their precision in long runs (the longest period divides it).
  glUniform1f(glGetUniformLocation(water_program_, "u_time"), static_cast<float>(std::fmod(scene.seconds, 3600.0)));
  glUniform1f(glGetUniformLocation(water_program_, "u_planar"), reflected_ ? 1.0f : 0.0f);
  glUniform2f(glGetUniformLocation(water_program_, "u_screen"), static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, reflected_ ? reflection_.color : white_texture_);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);  // seen from below too (a bridge's underside view)
  for (const Batch& b : batches_) {
    if (!b.mesh->water) continue;
    bind_instances(*b.mesh, b.first);
    draw_elements_instanced(GL_TRIANGLES, b.mesh->index_count, b.mesh->index_type, nullptr, static_cast<GLsizei>(b.count));
  }
  glEnable(GL_CULL_FACE);
}

}  // namespace engine::render
