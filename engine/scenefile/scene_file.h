#pragma once
// Scene files: YAML descriptions of a scene's objects, components and field values.
//
//   objects:
//     - name: Canvas               # required; no '/' in a name
//       tag: Untagged              # default "Untagged"
//       active: true               # own active flag, default true; false makes a template to spawn
//       position: [0, 0, 0]        # local; rotation is local Euler degrees (Quat::euler_deg)
//       rotation: [0, 90, 0]
//       scale: [1, 1, 1]
//       components:
//         - type: splash           # a registered type name
//           enabled: true          # default true
//           sound: /Canvas/Sound   # object reference: absolute path from a root of this file
//           buddy: /Other          # component reference: the first component of the field's type
//           other: /Other:Probe    #   there, or path:Type to name it
//           speed: 3               # bool, int, float (an int fits a float), string
//           tint: [1, 0.5, 0, 1]   # colour rgba or rgb, or "#rrggbb" / "#rrggbbaa"
//           offset: [0, 1, 0]      # vector ([x, y] means z = 0); a rotation field takes Euler degrees
//           items: [/A, /B]        # list fields: a sequence of the element kind
//           onClick:               # event list: component handlers, or SetActive on an object
//             - {target: /Canvas/Menu, component: MainMenu, handler: levelfuntion, arg: 3}
//             - {target: /Canvas/Panel, handler: SetActive, arg: false}
//       children:
//         - name: Sound
//     - {prefab: prefabs/car.yaml, name: Car2, position: [4, 0, 0]}
//
// A prefab entry inserts the single root object of another scene file (relative to the scenes
// folder) with its name, tag, active flag and transform overridden where given; references
// inside the prefab stay inside the inserted copy.
//
// Rules: references resolve within the file after every object is read, so they may point
// forward; they never reach objects outside the file (a file must check on its own, and objects
// that persist across scenes are found at run time through their types). `~` (null) is an empty
// reference, list or event list. Quoted scalars are always text. Unknown keys, types, fields,
// handlers, paths or components, values of the wrong kind, duplicate keys, aliases and malformed
// YAML fail the whole file; every error is reported as `file:line:column: message`.
//
// The checked form (Scene) is plain data and is built into a world as often as needed, so a
// scene that is loaded again is not parsed again. docs/scene-files.md says more.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace engine::scenefile {

// References inside a Scene are placeholders: ObjectHandle / ComponentHandle ids whose generation
// is 0 (never a live id) and whose index is one more than the object's or component's position in
// the Scene. Building turns them into the ids of the objects made.
inline Id placeholder(std::size_t position) { return Id{static_cast<std::uint32_t>(position + 1), 0}; }

struct FieldDesc {
  const FieldInfo* field = nullptr;
  Value value;  // converted to the field's kind
  bool has_references = false;
};

struct BindingDesc {
  std::uint32_t object = 0;                 // target object
  std::optional<std::uint32_t> component;   // target component; none for object handlers
  std::string handler;
  Value argument;                           // none: the event's dynamic argument is passed
  const TypeInfo* by_type = nullptr;        // "@Type" targets: found in the running scene when fired
};

struct EventDesc {
  const FieldInfo* field = nullptr;
  std::vector<BindingDesc> bindings;
};

struct ComponentDesc {
  const TypeInfo* type = nullptr;
  std::uint32_t object = 0;
  bool enabled = true;
  std::vector<FieldDesc> fields;
  std::vector<EventDesc> events;
};

struct ObjectDesc {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  Transform local;
  std::int32_t parent = -1;  // an earlier object of the Scene, or -1 for a root
  std::uint32_t first_component = 0, component_count = 0;
};

// A checked scene file: objects in depth-first order, each object's components together.
struct Scene {
  std::string file;
  std::vector<ObjectDesc> objects;
  std::vector<ComponentDesc> components;
};

class SceneCache;

// What one scene may expand to, its prefabs' copies included: a few files that insert each other
// many times over would otherwise make millions of objects. Past either, the load fails at the
// prefab entry that crosses it. Parts are objects, components, field values (a list's items each)
// and event bindings.
inline constexpr std::size_t max_scene_objects = 100'000;
inline constexpr std::size_t max_scene_parts = 1'000'000;

// Reads and checks a scene file's text. On any error returns null and appends every error line
// (`file:line:column: message`) to `errors`. Prefab entries are read through `prefabs`; without
// one they are an error.
std::shared_ptr<const Scene> parse(std::string_view text, const std::string& file_name,
                                   std::vector<std::string>& errors, SceneCache* prefabs = nullptr);

// Makes the scene's objects in `world`, wired before any of them is created or enabled.
// Returns the roots made.
std::vector<GameObject*> build(World& world, const Scene& scene);

// Parses `text` and builds it into `world` (tests, tools); false with `errors` when it fails.
bool load_into(World& world, std::string_view text, const std::string& file_name, std::vector<std::string>& errors);

// Checked scenes by file name (relative to the scenes folder), each parsed once and read again
// only when the file changes on disk. Prefabs come from the same cache.
class SceneCache {
 public:
  explicit SceneCache(std::filesystem::path scenes_dir) : scenes_dir_(std::move(scenes_dir)) {}
  // The checked scene, or null with every error appended.
  std::shared_ptr<const Scene> get(const std::string& file, std::vector<std::string>& errors);
  const std::filesystem::path& scenes_dir() const { return scenes_dir_; }
  std::size_t parse_count() const { return parses_; }  // files actually read and checked
  // Held by loaders while they ask, when several threads share the cache.
  std::mutex& lock() { return lock_; }

 private:
  std::shared_ptr<const Scene> read(const std::string& key, std::vector<std::string>& errors);
  struct Stamp {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
  };
  struct Entry {
    std::shared_ptr<const Scene> scene;
    Stamp own;
    std::vector<Stamp> depends;  // prefabs it includes: a change there reads it again too
  };
  std::filesystem::path scenes_dir_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::set<std::string, std::less<>> reading_;       // files being read, to catch a prefab loop
  std::vector<std::vector<Stamp>> reading_stack_;    // the prefabs each file being read included
  // Files that failed during the load going on, with their errors: a prefab inserted many times
  // over is read once, however it fails.
  std::map<std::string, std::vector<std::string>, std::less<>> failed_;
  std::size_t parses_ = 0;
  std::mutex lock_;
};

// The process's one cache for the scenes folder `scenes_dir`: a game made again (a relaunch, the
// next run of a benchmark) finds the files read before already checked, while they are unchanged
// on disk.
std::shared_ptr<SceneCache> shared_cache(const std::filesystem::path& scenes_dir);

// The World's loader for scene files in `scenes_dir` (content/scenes): checks the whole file first;
// on error logs every line through engine::log::error and returns nothing, so the current scene
// stays. Every loader of the same folder shares its shared_cache().
SceneFileLoader make_loader(std::filesystem::path scenes_dir);
// The same over a cache the caller keeps (to share it or look at it).
SceneFileLoader make_loader(std::shared_ptr<SceneCache> cache);

// content/scenes/build.yaml:
//   scenes:
//     - {name: Boot, file: boot.yaml}     # index 0 boots
// Files are relative to content/scenes and must exist. Null with every error on failure.
std::optional<std::vector<SceneEntry>> read_build_order(const std::filesystem::path& content_dir,
                                                        std::vector<std::string>& errors);

// Every error of one scene file, a required field left unassigned among them (reflect.h); empty
// when it is good. Prefabs are looked up beside it.
std::vector<std::string> check_file(const std::filesystem::path& path);

// `citydrive --check-scenes`: checks the build order and every scene in it (required fields
// assigned too), prints each error line and a summary to `out`; non-zero when anything is wrong.
int check_build(const std::filesystem::path& content_dir, std::ostream& out);

}  // namespace engine::scenefile
