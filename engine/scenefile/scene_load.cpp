// Building checked scenes into the world, the per-file cache, the World's loader, the build order
// and the scene check.
#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/components/text_table.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/yaml_tree.h"

namespace engine::scenefile {
namespace fs = std::filesystem;

namespace {

// Takes scene files from disk to live objects through a cache and a two-pass build. A loader asks
// the cache for a scene under its lock; `get` and `read` re-enter themselves through `parse` when
// a file includes prefabs, sharing the set of open files, the dependency stack and the failure
// list. The finished scene is held as const, so `build` can run later from a shared pointer, first
// making objects and components, then setting fields and bindings with real ids. The checks at the
// end use caches of their own and add the rule on required fields, which loading does not apply.
std::optional<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on `text`, not the bad bit on `in`, so it comes back as an
  // empty string and not as a read failure.
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

// A required reference holds something; a required list has entries and no empty one.
bool assigned(const Value& v) {
  if (auto* h = v.get_if<ObjectHandle>()) return h->id != Id{};
  if (auto* h = v.get_if<ComponentHandle>()) return h->id != Id{};
  if (auto* items = v.get_if<ValueList>()) {
    if (items->empty()) return false;
    return std::all_of(items->begin(), items->end(), [](const Value& item) { return assigned(item); });
  }
  return false;
}

std::string object_path(const Scene& scene, std::int32_t index) {
  std::string path;
  // Climbs from the object to its root and puts each name in front, so `Child` under `Parent`
  // gives `/Parent/Child`. A root's parent is negative, which ends the loop.
  for (; index >= 0; index = scene.objects[static_cast<std::size_t>(index)].parent)
    path.insert(0, "/" + scene.objects[static_cast<std::size_t>(index)].name);
  return path;
}

// The scene check's own rule: every field a type marks required is assigned.
std::vector<std::string> unassigned_required(const Scene& scene) {
  std::vector<std::string> errors;
  for (const ComponentDesc& c : scene.components) {
    // Required fields can be declared on a base type too, so the whole base chain is walked.
    for (const TypeInfo* type = c.type; type; type = type->base) {
      for (const FieldInfo& f : type->fields) {
        if (!f.required) continue;
        // Fields are matched by the address of their FieldInfo. A field left out of the file
        // counts as unassigned, just like a reference written as null.
        auto given = std::find_if(c.fields.begin(), c.fields.end(), [&](const FieldDesc& d) { return d.field == &f; });
        if (given != c.fields.end() && assigned(given->value)) continue;
        errors.push_back(fmt::format("{}: {} on {} needs '{}' assigned", scene.file, c.type->name,
                                     object_path(scene, static_cast<std::int32_t>(c.object)), f.name));
      }
    }
  }
  return errors;
}

// Swaps the placeholder ids a parsed scene carries for the ids of the objects and components just
// made. Placeholders count from 1, so that the zero Id can mean no reference: placeholder 3 is
// `objects[2]`. Lists are rebuilt item by item, and other values pass through unchanged.
Value real_ids(const Value& v, const std::vector<GameObject*>& objects, const std::vector<Component*>& components) {
  if (auto* h = v.get_if<ObjectHandle>()) {
    if (h->id == Id{}) return *h;  // an empty reference
    return ObjectHandle{objects[h->id.index - 1]->id()};
  }
  if (auto* h = v.get_if<ComponentHandle>()) {
    if (h->id == Id{}) return *h;  // an empty reference
    // The slot is null when the component could not be added; the reference then becomes an empty
    // one.
    Component* c = components[h->id.index - 1];
    return ComponentHandle{c ? c->id() : Id{}};
  }
  if (auto* list = v.get_if<ValueList>()) {
    ValueList out;
    out.reserve(list->size());
    for (const Value& item : *list) out.push_back(real_ids(item, objects, components));
    return out;
  }
  return v;
}

}  // namespace

// ---------------------------------------------------------------- building

std::vector<GameObject*> build(World& world, const Scene& scene) {
  if (World::current() != &world)
    log::error("{}: built into a world that is not the current one; component references will not bind", scene.file);
  // Nested in the World's own construction when it loads a scene; on its own for tools and tests.
  world.begin_construction();
  // Kept in step with `scene.objects`, and `components` with `scene.components`, because parents,
  // placeholders and bindings all use the scene's own indices.
  std::vector<GameObject*> objects;
  objects.reserve(scene.objects.size());
  std::vector<Component*> components(scene.components.size(), nullptr);
  std::vector<GameObject*> roots;
  for (const ObjectDesc& d : scene.objects) {
    // Relies on a parent standing before its children in the scene, so that its object has been
    // made by now.
    GameObject* parent = d.parent >= 0 ? objects[static_cast<std::size_t>(d.parent)] : nullptr;
    GameObject* o = world.create_object(d.name, parent);
    o->set_tag(d.tag);
    o->local() = d.local;
    if (!d.active) o->set_active(false);
    for (std::uint32_t i = d.first_component; i < d.first_component + d.component_count; ++i) {
      const ComponentDesc& c = scene.components[i];
      // A null result is kept in the slot, so later indices stay right; the second pass skips it.
      Component* made = o->add(*c.type);
      if (made && !c.enabled) made->set_enabled(false);
      components[i] = made;
    }
    objects.push_back(o);
    if (!parent) roots.push_back(o);
  }
  // Fields once every object and component exists, so references find their targets.
  for (std::size_t i = 0; i < scene.components.size(); ++i) {
    Component* made = components[i];
    if (!made) continue;
    const ComponentDesc& c = scene.components[i];
    for (const FieldDesc& f : c.fields)
      f.field->set(*made, f.has_references ? real_ids(f.value, objects, components) : f.value);
    for (const EventDesc& e : c.events) {
      EventList* list = e.field->events(*made);
      for (const BindingDesc& b : e.bindings) {
        // The type alone is recorded for a binding by type. Both handles stay empty, as no object
        // in this scene is named.
        if (b.by_type) {
          list->bindings.push_back({ObjectHandle{}, ComponentHandle{}, b.handler, b.argument, b.by_type});
          continue;
        }
        // Stays empty when the binding is to the object itself, or when its component could not be
        // made.
        ComponentHandle target{};
        if (b.component)
          if (Component* t = components[*b.component]) target.id = t->id();
        list->bindings.push_back({ObjectHandle{objects[b.object]->id()}, target, b.handler, b.argument});
      }
    }
  }
  world.end_construction();
  return roots;
}

// All or nothing: the text is parsed and checked in full before the world is touched, so on false
// nothing was built and `errors` says why.
bool load_into(World& world, std::string_view text, const std::string& file_name, std::vector<std::string>& errors) {
  auto scene = parse(text, file_name, errors);
  if (!scene) return false;
  build(world, *scene);
  return true;
}

// ---------------------------------------------------------------- cache

std::shared_ptr<const Scene> SceneCache::get(const std::string& file, std::vector<std::string>& errors) {
  // Different spellings of one path share an entry: `a/../b.yaml` and `b.yaml` both become
  // `b.yaml`.
  const std::string key = fs::path(file).lexically_normal().generic_string();
  // A file that already failed during this outermost call is not parsed again; its recorded errors
  // are replayed.
  if (auto it = failed_.find(key); it != failed_.end()) {
    errors.insert(errors.end(), it->second.begin(), it->second.end());
    return nullptr;
  }
  // Nothing is being read yet, so this call came from outside and not from a prefab entry.
  const bool outermost = reading_.empty();
  const std::size_t errors_before = errors.size();
  std::shared_ptr<const Scene> scene = read(key, errors);
  // Failures are remembered for one outermost call, so a file corrected on disk is read again at
  // the next. A key still in `reading_` failed because it was met inside itself: with A including
  // B and B including A, the inner A is not recorded, since the outer A is still collecting its
  // errors.
  if (outermost) failed_.clear();
  else if (!scene && !reading_.count(key))
    failed_[key].assign(errors.begin() + static_cast<std::ptrdiff_t>(errors_before), errors.end());
  return scene;
}

std::shared_ptr<const Scene> SceneCache::read(const std::string& key, std::vector<std::string>& errors) {
  const fs::path full = scenes_dir_ / key;
  std::error_code time_error, size_error;
  // Time and size are taken before the text is read. If the file changes in between, the entry
  // keeps the older stamp and the next `get` reads it again.
  const auto stamp = fs::last_write_time(full, time_error);
  const auto size = fs::file_size(full, size_error);
  if (time_error || size_error) {
    errors.push_back(fmt::format("{}: cannot be read ({})", full.string(), (time_error ? time_error : size_error).message()));
    return nullptr;
  }
  // An entry is stale as soon as one file it was built from has another time or size or cannot be
  // queried, because prefabs are copied into the scene that includes them.
  auto still_fresh = [](const Entry& e) {
    for (const Stamp& d : e.depends) {
      std::error_code a, b;
      if (fs::last_write_time(d.path, a) != d.time || fs::file_size(d.path, b) != d.size || a || b) return false;
    }
    return true;
  };
  // Tells the file now being read, if there is one, that it depends on this one and on all this
  // one depends on. Each list thereby covers nested prefabs, and `still_fresh` needs no recursion.
  auto note_dependency = [&](const Entry& e) {
    if (reading_stack_.empty()) return;
    auto& deps = reading_stack_.back();
    deps.push_back({full, stamp, size});
    deps.insert(deps.end(), e.depends.begin(), e.depends.end());
  };
  if (auto it = entries_.find(key); it != entries_.end()) {
    if (it->second.own.time == stamp && it->second.own.size == size && still_fresh(it->second)) {
      note_dependency(it->second);
      return it->second.scene;
    }
    entries_.erase(it);
  }
  // Asked after the cache lookup: a file being read has no entry, as a stale one was erased above
  // and a new one is stored after parsing.
  if (reading_.count(key)) {
    errors.push_back(fmt::format("{}: includes itself through its prefabs", full.string()));
    return nullptr;
  }
  auto text = read_text(full);
  if (!text) {
    errors.push_back(fmt::format("{}: cannot be read", full.string()));
    return nullptr;
  }
  ++parses_;
  reading_.insert(key);
  reading_stack_.emplace_back();
  std::shared_ptr<const Scene> scene = parse(*text, full.string(), errors, this);
  // The dependencies were gathered by the nested `get` calls made during `parse`. This level must
  // be popped before `note_dependency` runs, so that the stamp lands in the including file's list
  // and not in its own.
  Entry entry{scene, {full, stamp, size}, std::move(reading_stack_.back())};
  reading_stack_.pop_back();
  reading_.erase(key);
  // Failed scenes get no entry, so they are parsed again on a later request.
  if (!scene) return nullptr;
  note_dependency(entry);
  entries_[key] = std::move(entry);
  return scene;
}

SceneFileLoader make_loader(std::shared_ptr<SceneCache> cache) {
  return [cache](const std::string& file) -> std::function<void(World&)> {
    std::vector<std::string> errors;
    std::shared_ptr<const Scene> scene;
    {
      // Held for reading alone; errors are logged and the world is built after it is released.
      std::lock_guard<std::mutex> hold(cache->lock());
      scene = cache->get(file, errors);
    }
    if (!scene) {
      for (const std::string& e : errors) log::error("{}", e);
      return {};
    }
    // The captured pointer keeps the scene alive even if the cache replaces its entry before the
    // function runs.
    return [scene](World& world) { build(world, *scene); };
  };
}

namespace {
// The words of a content folder's texts are in its text/ beside scenes/.
void use_text_tables(const fs::path& content_dir) {
  std::error_code ec;
  if (fs::is_directory(content_dir / "text", ec)) text::set_directory(content_dir / "text");
}
}  // namespace

std::shared_ptr<SceneCache> shared_cache(const fs::path& scenes_dir) {
  static std::mutex lock;
  static std::map<std::string, std::shared_ptr<SceneCache>> caches;
  std::error_code ec;
  // Made absolute so that a relative and an absolute spelling of one folder share a cache.
  fs::path key = fs::absolute(scenes_dir, ec).lexically_normal();
  if (ec) key = scenes_dir.lexically_normal();
  std::lock_guard<std::mutex> hold(lock);
  // A reference into the map, used while `hold` is in force; the first request for a folder fills
  // it.
  std::shared_ptr<SceneCache>& cache = caches[key.generic_string()];
  if (!cache) cache = std::make_shared<SceneCache>(scenes_dir);
  return cache;
}

SceneFileLoader make_loader(fs::path scenes_dir) {
  use_text_tables(scenes_dir.parent_path());
  return make_loader(shared_cache(scenes_dir));
}

// ---------------------------------------------------------------- build order

std::optional<std::vector<SceneEntry>> read_build_order(const fs::path& content_dir, std::vector<std::string>& errors) {
  const fs::path scenes_dir = content_dir / "scenes";
  const fs::path file = scenes_dir / "build.yaml";
  const std::string name = file.string();
  const std::size_t errors_before = errors.size();
  auto text = read_text(file);
  if (!text) {
    errors.push_back(fmt::format("{}: cannot be read", name));
    return std::nullopt;
  }
  detail::YamlDoc doc;
  std::vector<detail::YamlError> yaml_errors;
  const bool usable = detail::parse_yaml(*text, doc, yaml_errors);
  for (auto& e : yaml_errors) errors.push_back(fmt::format("{}:{}:{}: {}", name, e.line, e.column, e.message));
  if (!usable) return std::nullopt;
  using NodeType = detail::YamlNode::Type;
  auto error = [&](const detail::YamlNode& at, const std::string& message) {
    errors.push_back(fmt::format("{}:{}:{}: {}", name, at.line, at.column, message));
  };
  // Map entries once per key; duplicates and unknown keys reported.
  auto entries = [&](const detail::YamlNode& map, std::initializer_list<std::string_view> known, auto&& fn) {
    std::vector<std::string_view> seen;
    for (std::size_t i = 0; i + 1 < map.items.size(); i += 2) {
      const detail::YamlNode& k = doc[map.items[i]];
      if (k.type != NodeType::scalar) {
        error(k, "keys are plain names");
        continue;
      }
      if (std::find(seen.begin(), seen.end(), k.text) != seen.end()) {
        error(k, fmt::format("duplicate key '{}'", k.text));
        continue;
      }
      // Noted before the check for known keys, so a repeated unknown key is reported once as
      // unknown and then as duplicate.
      seen.push_back(k.text);
      if (std::find(known.begin(), known.end(), k.text) == known.end()) {
        error(k, fmt::format("unknown key '{}'", k.text));
        continue;
      }
      fn(k.text, doc[map.items[i + 1]]);
    }
  };
  std::vector<SceneEntry> scenes;
  if (doc.empty() || doc[doc.root].type != NodeType::map) {
    errors.push_back(fmt::format("{}:1:1: the build order is a map with 'scenes:'", name));
    return std::nullopt;
  }
  const detail::YamlNode& root = doc[doc.root];
  const detail::YamlNode* list = nullptr;
  entries(root, {"scenes"}, [&](std::string_view, const detail::YamlNode& v) { list = &v; });
  if (!list) {
    error(root, "the build order needs 'scenes:'");
  } else if (list->type != NodeType::sequence || list->items.empty()) {
    error(*list, "'scenes' is a list of {name, file}, the first one boots");
  } else {
    for (std::uint32_t item : list->items) {
      const detail::YamlNode& s = doc[item];
      if (s.type != NodeType::map) {
        error(s, "a scene is a map {name, file}");
        continue;
      }
      SceneEntry entry;
      const detail::YamlNode* name_node = nullptr;
      const detail::YamlNode* file_node = nullptr;
      entries(s, {"name", "file"}, [&](std::string_view key, const detail::YamlNode& v) {
        if (v.type != NodeType::scalar || v.text.empty()) {
          error(v, fmt::format("'{}' needs a text", key));
          return;
        }
        (key == "name" ? name_node : file_node) = &v;
      });
      if (!name_node || !file_node) {
        if (!name_node) error(s, "a scene needs a name");
        if (!file_node) error(s, "a scene needs a file");
        continue;
      }
      entry.name = name_node->text;
      entry.file = file_node->text;
      // A repeated name or a missing file is reported but the entry is kept, so later repeats are
      // still compared with it; the error count below rejects the whole list.
      if (std::any_of(scenes.begin(), scenes.end(), [&](const SceneEntry& e) { return e.name == entry.name; }))
        error(*name_node, fmt::format("scene '{}' is listed twice", entry.name));
      std::error_code ec;
      if (!fs::is_regular_file(scenes_dir / entry.file, ec))
        error(*file_node, fmt::format("no scene file '{}' in {}", entry.file, scenes_dir.string()));
      scenes.push_back(std::move(entry));
    }
  }
  // Compared with the count at entry, since the caller's vector may already hold errors. Problems
  // the YAML reader reported while still giving a usable tree also reject the order.
  if (errors.size() != errors_before) return std::nullopt;
  return scenes;
}

// ---------------------------------------------------------------- checking

std::vector<std::string> check_file(const fs::path& path) {
  std::vector<std::string> errors;
  // Prefabs are looked up from the checked file's own folder.
  SceneCache cache(path.parent_path());
  if (auto scene = cache.get(path.filename().string(), errors)) errors = unassigned_required(*scene);
  return errors;
}

int check_build(const fs::path& content_dir, std::ostream& out) {
  use_text_tables(content_dir);
  std::vector<std::string> errors;
  auto order = read_build_order(content_dir, errors);
  if (!order) {
    for (const std::string& e : errors) out << e << '\n';
    out << "the build order has errors; no scene checked\n";
    return 1;
  }
  // One cache for the whole run, so a prefab used by several scenes is parsed once if it is good.
  SceneCache cache(content_dir / "scenes");
  int failed = 0;
  for (const SceneEntry& entry : *order) {
    std::vector<std::string> scene_errors;
    if (auto scene = cache.get(entry.file, scene_errors)) scene_errors = unassigned_required(*scene);
    if (!scene_errors.empty()) ++failed;
    for (const std::string& e : scene_errors) out << e << '\n';
  }
  if (failed) out << fmt::format("{} of {} scenes have errors\n", failed, order->size());
  else out << fmt::format("all {} scenes are good\n", order->size());
  // The text tables the scenes' keys are read from.
  bool tables_ok = true;
  std::error_code ec;
  if (fs::is_directory(content_dir / "text", ec))
    for (const std::string& language : text::languages()) {
      std::vector<std::pair<std::string, std::string>> entries;
      std::vector<std::string> table_errors;
      // The call stands left of `&&`, so each table is read and its errors printed even after an
      // earlier one failed.
      tables_ok = text::read_table(content_dir / "text" / (language + ".yaml"), entries, table_errors) && tables_ok;
      for (const std::string& e : table_errors) out << e << '\n';
    }
  // An exit status: 1 when a scene or a text table has errors, else 0.
  return failed || !tables_ok ? 1 : 0;
}

}  // namespace engine::scenefile
