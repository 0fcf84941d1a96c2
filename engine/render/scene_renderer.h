#pragma once
// The 3D view: generated meshes lit by a directional sun and a sky/ground hemisphere, shadows from
// the sun, distance fog into a sky gradient. Draws are grouped by mesh and picture and sent as
// instanced batches, so a city of thousands of boxes costs a handful of draw calls. Each batch is
// drawn by the mesh shader's variant for it (with or without a picture, shadows, lighting per
// pixel or per vertex: RenderSettings::pixel_lighting), so no pixel tests what kind it is.
//
// Water surfaces ("water.WxD" meshes) mirror the scene: before the main pass, the opaque batches
// and the sky are drawn again from the camera mirrored about the nearest visible water, at
// reduced size (set_reflection_scale), with the near plane on the water; the water samples that
// picture through its ripples and mixes it with its own colour by a Fresnel term.
//
// The renderer knows nothing of scene objects: the window layer fills a RenderScene from the
// world's cameras, lights and mesh renderers every frame.
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/gl_util.h"
#include "engine/render/mat4.h"
#include "engine/render/render_settings.h"

namespace engine::render {

struct DrawItem {
  // A generated mesh name (engine::gen::mesh_by_name), or "water.WxD": a level water surface W by
  // D metres, drawn with ripples that reflect the scene (mirrored at reduced size), the sky and
  // the sun.
  std::string mesh;
  std::string picture;  // optional texture (a generated picture name)
  Mat4 model;
  Color color;          // multiplies the mesh's vertex colours
  bool cast_shadows = true;
};

struct SunLight {
  Vec3 direction{-0.4f, -0.8f, -0.45f};  // the way the light travels
  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 1.0f;
  bool shadows = true;
};

struct ViewSetup {
  Vec3 eye{0, 5, -10};
  Quat rotation;  // the camera looks along its +Z
  float fov_y_deg = 60;
  float near_z = 0.3f;
  float far_z = 600;
};

struct Environment {
  Color sky_zenith{0.23f, 0.49f, 0.86f, 1};
  Color sky_horizon{0.74f, 0.86f, 0.97f, 1};
  Color ground{0.42f, 0.40f, 0.36f, 1};   // hemisphere light from below
  float ambient = 0.55f;
  float fog_density = 0.0045f;            // per metre; exp² fog into the horizon colour
};

struct RenderScene {
  ViewSetup view;
  std::optional<SunLight> sun;
  Environment environment;
  std::vector<DrawItem> items;
  double seconds = 0;  // scene time, for moving surfaces (water)
};

// A picture as RGBA8 rows from the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};
using PictureLoader = std::function<std::optional<Picture>(const std::string& name)>;

struct ShaderSource;
// Every shader the 3D view uses, for checks that they build in both GLSL dialects.
std::vector<ShaderSource> scene_shader_sources();

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool init(PictureLoader pictures);  // needs a current GL context; false when a shader fails
  // What a frame may cost (render_settings.h); taken from the next frame on.
  void set_settings(const RenderSettings& settings) { settings_ = settings; }
  const RenderSettings& settings() const { return settings_; }
  void set_shadow_map_size(int pixels) { settings_.shadow_map_size = pixels; }
  void set_shadow_distance(float metres) { settings_.shadow_distance = metres; }
  // Past this distance from the eye, meshes with a far version (engine::gen::far_mesh_name) are
  // drawn with it; the shadow pass casts with it at any distance.
  void set_far_mesh_distance(float metres) { settings_.far_mesh_distance = metres; }
  // Size of the water's mirror image against the screen's (0 turns it off: water then reflects
  // the sky alone).
  void set_reflection_scale(float scale) { settings_.mirror_scale = scale; }
  // Whether last frame drew the mirrored scene for a water surface.
  bool reflection_drawn() const { return reflected_; }
  // Instances drawn last frame (after culling), for the overlay and tests.
  std::size_t drawn_instances() const { return drawn_instances_; }
  // Whether last frame redrew the shadow map (it is kept while casters and sun stand still).
  bool shadow_redrawn() const { return shadow_redrawn_; }
  // Whether it drew the still casters again too (see still_shadow_), not only what moves.
  bool still_shadow_redrawn() const { return still_redrawn_; }
  std::size_t shadow_instances() const { return still_count_ + moving_count_; }

  // Draws into the bound framebuffer of `width` x `height` pixels.
  void render(const RenderScene& scene, int width, int height);

  // Whether a mesh name resolves (unknown names are logged once and skipped).
  bool mesh_known(const std::string& name);

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei index_count = 0;
    GLenum index_type = 0;  // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT
    Vec3 centre;       // bounding sphere in mesh space
    float radius = 0;
    Vec3 bounds_min, bounds_max;
    bool water = false;
    bool ok = false;
  };
  struct Batch {
    const GpuMesh* mesh;
    GLuint texture;
    bool translucent;
    std::size_t first = 0;   // in the instance buffer
    std::size_t count = 0;
    float nearest = 0;       // metres from the eye to its first instance's middle (see-through: its farthest)
    bool in_sun_box = false;  // some instance may receive shadows (camera batches)
  };

  const GpuMesh& mesh(const std::string& name);
  // The mesh shader's variants (scene_renderer.cpp: textured, shadowed, lit per vertex), each
  // built when first used; 0 when it does not build.
  GLuint mesh_program(unsigned variant);
  // Makes a variant current with this pass's uniforms; false when it does not build.
  bool use_mesh_program(unsigned variant);
  unsigned mesh_variant_for(const Batch& b, bool shadowed) const;
  // What the mesh programs take from the pass; a program that has not seen this stamp yet is
  // given them when it is next made current.
  struct MeshUniforms {
    Mat4 view_proj, light_view_proj;
    std::array<float, 4> shadow_clip{0, 0, 1, 1};
    Vec3 eye, to_sun, sun_color, sky_color, ground_color, fog_color, zenith;
    float fog_density = 0, fade_start = 0, fade_end = 0;
    unsigned stamp = 0;
  };
  // A cheaper stand-in for a mesh in the shadow pass (engine::gen::shadow_stand_in), or null to
  // cast with the mesh itself.
  struct ShadowProxy {
    std::string body;
    std::vector<std::pair<std::string, Mat4>> parts;
  };
  const ShadowProxy* shadow_proxy(const std::string& mesh_name);
  // The far versions of a mesh: `far` past the far-mesh distance, `distant` (the far version's
  // own far version) past the distant-mesh distance; null where there is none.
  struct FarMeshes {
    const GpuMesh* far = nullptr;
    const GpuMesh* distant = nullptr;
  };
  const FarMeshes& far_meshes(const std::string& mesh_name);
  GLuint texture(const std::string& name);
  // Camera batches (what the view can see, near to far) and shadow batches (casters inside the
  // sun's box: those standing still, then those moving), all in one instance buffer.
  void build_batches(const RenderScene& scene, const Mat4& view_proj, const Mat4* light_view_proj);
  // What an item's names resolve to, kept by its place in the scene's list: the same renderers
  // come in the same order frame after frame, so a name compared replaces three lookups by name.
  struct Resolved {
    std::string mesh_name, picture_name;
    const GpuMesh* mesh = nullptr;
    GLuint texture = 0;
    const FarMeshes* far = nullptr;
  };
  const Resolved& resolve(std::size_t index, const DrawItem& item);
  // See-through, mesh, picture, and whether any of its instances stands in the sun's box (the
  // others need no shadow lookup: their pixels would all find they lie outside the map).
  using Key = std::tuple<bool, const GpuMesh*, GLuint, bool>;
  struct Entry {
    float distance;
    const DrawItem* item;
  };
  using Groups = std::map<Key, std::vector<Entry>>;
  void bind_instances(const GpuMesh& m, std::size_t first);
  static constexpr float kMirrorDistance = 160;  // metres from the eye that the water mirrors
  std::size_t mirrored_count(const Batch& b, Vec3 eye) const;
  // How far the eye is from the nearest point of a water batch's first (nearest) surface.
  float water_distance(const Batch& water, Vec3 eye) const;
  // The share of the screen (0 to 1) in the box round a water batch's nearest surface.
  float water_screen_share(const Batch& water, const Mat4& view_proj) const;
  static constexpr float kMirrorMinShare = 0.03f;
  void ensure_shadow_target();
  void make_shadow_target(GLuint& fbo, GLuint& texture, const char* incomplete);
  // The sun's box round what the camera looks at: it moves in steps of a quarter of its half
  // width (so the still casters' map is kept while the car drives a few metres), and is that much
  // wider than the shadow distance asks, its map as much larger, so the texels stay their size.
  float shadow_box_step() const { return settings_.shadow_distance * 0.5f / 4; }
  int shadow_map_pixels() const;
  // `clip`: where in the map (u, v from and to) shadows fall.
  Mat4 shadow_matrix(const RenderScene& scene, std::array<float, 4>& clip) const;
  // Draws the shadow map: the still casters into their own map when they or the sun's box
  // changed, then that map copied into the one the meshes sample and what moves drawn over it.
  void draw_shadow_map(const Mat4& light_view_proj);
  void draw_shadow_batches(const std::vector<Batch>& batches, GLuint fbo, const Mat4& light_view_proj);
  bool water_ready();
  bool render_reflection(const RenderScene& scene, const Mat4& view, const Mat4& proj, int width, int height, Vec3 to_sun,
                         Vec3 sun_color);
  void draw_sky(const Environment& env, const Mat4& inv_view_proj, Vec3 eye, Vec3 to_sun, Vec3 sun_color);
  void draw_water(const RenderScene& scene, const Mat4& view_proj, Vec3 to_sun, Vec3 sun_color, int width, int height);
  // Where the draw distance's fade into the sky starts and ends (metres), for the shaders.
  void fade_range(float& start, float& end) const;

  PictureLoader pictures_;
  std::array<GLuint, 8> mesh_programs_{};
  std::array<bool, 8> mesh_failed_{};
  std::array<unsigned, 8> uniform_stamps_{};
  MeshUniforms mesh_uniforms_;
  GLuint depth_program_ = 0, sky_program_ = 0, water_program_ = 0;
  GLuint sky_vao_ = 0;
  GLuint instance_vbo_ = 0;
  std::size_t instance_capacity_ = 0;
  GLuint white_texture_ = 0;
  GLuint shadow_fbo_ = 0, shadow_texture_ = 0;
  GLuint still_fbo_ = 0, still_texture_ = 0;  // the casters that stood still, alone
  RenderSettings settings_;
  int shadow_size_ = 1024;  // this frame's map size (the settings' when shadows are on)
  int shadow_built_size_ = 0;
  RenderTarget reflection_;
  bool reflected_ = false;
  bool water_failed_ = false;
  std::size_t drawn_instances_ = 0;
  // What the shadow maps hold: a still scene under a still sun keeps them from frame to frame;
  // while only cars and people move, the still casters' map is kept.
  std::uint64_t shadow_key_ = 0, still_key_ = 0;
  bool shadow_redrawn_ = false, still_redrawn_ = false;
  std::size_t shadow_first_ = 0, still_count_ = 0, moving_first_ = 0, moving_count_ = 0;
  // A caster counts as still once it has stood in one place (mesh and pose) this many frames in
  // a row; how long each of this frame's has, by a hash of its mesh and pose.
  static constexpr int kStillFrames = 30;
  std::unordered_map<std::uint64_t, int> still_frames_, still_frames_next_;
  std::unordered_map<std::string, GpuMesh> meshes_;
  std::unordered_map<std::string, GLuint> textures_;
  std::vector<Batch> batches_, shadow_batches_, moving_batches_;
  std::vector<Resolved> resolved_;
  Groups seen_, casting_still_, casting_moving_;  // this frame's, by batch (build_batches)
  std::vector<float> instance_data_;
  std::unordered_map<std::string, std::optional<ShadowProxy>> proxies_;
  std::unordered_map<std::string, FarMeshes> far_meshes_;
  std::deque<DrawItem> proxy_items_;  // this frame's stand-ins (stable addresses)
};

}  // namespace engine::render
