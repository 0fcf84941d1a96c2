#pragma once
// The reflection registry: every component type (engine or script) registers its name, fields,
// public handlers, named sequences and statics, so that scene files can wire them and the console
// can read and write them.
//
//   const engine::Registration<splash> splash_type("splash", [](auto& t) {
//     t.field("sound", &splash::sound);
//     t.sequence("loadingcll", &splash::loadingcll);
//   });
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/value.h"

namespace engine {

enum class Kind { none, boolean, integer, real, string, color, vector, rotation, object, component, event, list };
std::string_view kind_name(Kind k);

struct FieldInfo {
  std::string name;
  Kind kind = Kind::none;
  Kind element = Kind::none;                 // for lists
  const TypeInfo* component_type = nullptr;  // for component references (and lists of them)
  bool single = false;                       // a float (or list of floats), not a double
  std::function<Value(const Component&)> get;
  std::function<void(Component&, const Value&)> set;  // the value is of the field's kind
  // Event lists are reached directly (to add, fire, copy).
  std::function<EventList*(Component&)> events;
  // Values the component cannot take (a wheel radius of 0, say): "" when allowed, else why not.
  // Scene files report it at the value's line and column, the console's `set` refuses it. A list
  // field's check sees each item; reference and event fields are not checked.
  std::function<std::string(const Value&)> check;
  std::string why_not(const Value& v) const { return check ? check(v) : std::string(); }
  // A reference or reference list the scene must assign (every entry set); the scene check
  // reports one left unset.
  bool required = false;
};

struct HandlerInfo {
  std::string name;
  Kind argument = Kind::none;  // none, boolean, integer, real or string
  bool single = false;         // a real argument is a float, not a double
  std::function<void(Component&, const Value&)> call;
};

struct StaticInfo {
  std::string name;
  Kind kind = Kind::none;
  const TypeInfo* component_type = nullptr;
  std::function<Value()> get;
  std::function<void(const Value&)> set;
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;
  std::function<bool(const Component&)> is_instance;  // dynamic type test, bases included
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;
  std::map<std::string, std::function<Sequence(Component&)>, std::less<>> sequences;
  std::vector<StaticInfo> statics;
  // The static that holds the published instance ("the one that started last"), if any.
  std::function<Component*()> published_instance;
  bool registered = false;
  bool has_tick[3] = {false, false, false};  // frame, physics, late: only overriding types tick

  const FieldInfo* field(std::string_view n) const;    // own or inherited
  const HandlerInfo* handler(std::string_view n) const;
  const StaticInfo* static_field(std::string_view n) const;
  const std::function<Sequence(Component&)>* sequence(std::string_view n) const;
  bool is_a(const TypeInfo& other) const;
};

// Every type's info lives in one place per C++ type.
template <typename T>
TypeInfo& type_of() {
  static TypeInfo info;
  return info;
}

class TypeRegistry {
 public:
  static TypeRegistry& get();
  void add(TypeInfo& info);
  const TypeInfo* find(std::string_view name) const;
  std::vector<const TypeInfo*> all() const;

 private:
  std::map<std::string, TypeInfo*, std::less<>> by_name_;
};

namespace detail {

template <typename M>
struct FieldTraits;

template <typename M>
constexpr Kind scalar_kind() {
  if constexpr (std::is_same_v<M, bool>) return Kind::boolean;
  else if constexpr (std::is_same_v<M, int>) return Kind::integer;
  else if constexpr (std::is_same_v<M, float> || std::is_same_v<M, double>) return Kind::real;
  else if constexpr (std::is_same_v<M, std::string>) return Kind::string;
  else if constexpr (std::is_same_v<M, Color>) return Kind::color;
  else if constexpr (std::is_same_v<M, Vec3>) return Kind::vector;
  else if constexpr (std::is_same_v<M, Quat>) return Kind::rotation;
  else if constexpr (std::is_same_v<M, Ref<GameObject>>) return Kind::object;
  else if constexpr (std::is_same_v<M, EventList>) return Kind::event;
  else return Kind::component;  // Ref<SomeComponent>
}

template <typename M>
struct is_ref : std::false_type {};
template <typename C>
struct is_ref<Ref<C>> : std::true_type {
  using target = C;
};

template <typename M>
Value to_value(const M& m) {
  if constexpr (std::is_same_v<M, float>) return Value(static_cast<double>(m));
  else if constexpr (std::is_same_v<M, Ref<GameObject>>) return Value(ObjectHandle{m.id()});
  else if constexpr (is_ref<M>::value) return Value(ComponentHandle{m.id()});
  else if constexpr (std::is_same_v<M, EventList>) return Value(static_cast<int>(m.size()));
  else return Value(m);
}

template <typename M>
M from_value(const Value& v) {
  if constexpr (std::is_same_v<M, float>) return static_cast<float>(v.number());
  else if constexpr (std::is_same_v<M, double>) return v.number();
  else if constexpr (std::is_same_v<M, int>) return v.whole_int().value_or(0);  // callers convert first
  else if constexpr (std::is_same_v<M, Ref<GameObject>>) {
    auto* h = v.get_if<ObjectHandle>();
    return h ? Ref<GameObject>::from_id(h->id) : Ref<GameObject>{};
  } else if constexpr (is_ref<M>::value) {
    auto* h = v.get_if<ComponentHandle>();
    if (!h) return M{};
    // Only a component of the right type binds.
    Component* c = resolve_component(h->id);
    auto* typed = c ? dynamic_cast<typename is_ref<M>::target*>(c) : nullptr;
    return typed ? M(typed) : M{};
  } else if constexpr (std::is_same_v<M, EventList>) return M{};
  else {
    auto* p = v.get_if<M>();
    return p ? *p : M{};
  }
}

template <typename M>
const TypeInfo* component_type_of() {
  if constexpr (is_ref<M>::value && !std::is_same_v<M, Ref<GameObject>>) return &type_of<typename is_ref<M>::target>();
  else return nullptr;
}

// Whether a handler taking `argument` can be called with `v`: a number for an int handler must be
// whole and fit an int (an event passes its own value, a slider's say). Logs why not.
bool handler_takes(Kind argument, const Value& v, const TypeInfo& type, std::string_view handler);

// "" for a number from low to high, else a message saying so.
std::function<std::string(const Value&)> number_range(double low, double high);

template <typename M>
struct is_vector : std::false_type {};
template <typename E>
struct is_vector<std::vector<E>> : std::true_type {
  using element = E;
};

}  // namespace detail

template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <typename B>
  TypeBuilder& base() {
    info_.base = &type_of<B>();
    return *this;
  }

  template <typename M>
  TypeBuilder& field(std::string name, M T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    if constexpr (detail::is_vector<M>::value) {
      using E = typename detail::is_vector<M>::element;
      f.kind = Kind::list;
      f.element = detail::scalar_kind<E>();
      f.component_type = detail::component_type_of<E>();
      f.single = std::is_same_v<E, float>;
      f.get = [member](const Component& c) {
        ValueList out;
        for (const E& e : static_cast<const T&>(c).*member) out.push_back(detail::to_value(e));
        return Value(std::move(out));
      };
      f.set = [member](Component& c, const Value& v) {
        M list;
        if (auto* items = v.get_if<ValueList>())
          for (const Value& item : *items) list.push_back(detail::from_value<E>(item));
        static_cast<T&>(c).*member = std::move(list);
      };
    } else {
      f.kind = detail::scalar_kind<M>();
      f.component_type = detail::component_type_of<M>();
      f.single = std::is_same_v<M, float>;
      f.get = [member](const Component& c) { return detail::to_value(static_cast<const T&>(c).*member); };
      if constexpr (std::is_same_v<M, EventList>) {
        f.events = [member](Component& c) { return &(static_cast<T&>(c).*member); };
        f.set = [](Component&, const Value&) {};
      } else {
        f.set = [member](Component& c, const Value& v) { static_cast<T&>(c).*member = detail::from_value<M>(v); };
      }
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A field of a struct the component holds: `t.field("radius", &Car::tuning, &Tuning::radius_m)`.
  template <typename S, typename M>
  TypeBuilder& field(std::string name, S T::*holder, M S::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = detail::scalar_kind<M>();
    f.single = std::is_same_v<M, float>;
    f.get = [holder, member](const Component& c) { return detail::to_value(static_cast<const T&>(c).*holder.*member); };
    f.set = [holder, member](Component& c, const Value& v) {
      static_cast<T&>(c).*holder.*member = detail::from_value<M>(v);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A computed property (engine components expose state through accessors).
  template <typename M>
  TypeBuilder& property(std::string name, M (T::*getter)() const, void (T::*setter)(M) = nullptr) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = detail::scalar_kind<std::decay_t<M>>();
    f.component_type = detail::component_type_of<std::decay_t<M>>();
    f.single = std::is_same_v<std::decay_t<M>, float>;
    f.get = [getter](const Component& c) { return detail::to_value((static_cast<const T&>(c).*getter)()); };
    if (setter)
      f.set = [setter](Component& c, const Value& v) {
        (static_cast<T&>(c).*setter)(detail::from_value<std::decay_t<M>>(v));
      };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Limits the field or property registered last to numbers from `low` to `high`.
  TypeBuilder& range(double low, double high) { return check(detail::number_range(low, high)); }
  // Any rule for the field or property registered last: "" for an allowed value, else why not.
  TypeBuilder& check(std::function<std::string(const Value&)> why_not) {
    info_.fields.back().check = std::move(why_not);
    return *this;
  }

  // Marks the field registered last as one every scene must assign.
  TypeBuilder& required() {
    info_.fields.back().required = true;
    return *this;
  }

  TypeBuilder& handler(std::string name, void (T::*fn)()) {
    info_.handlers.push_back({std::move(name), Kind::none, false, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <typename A>
  TypeBuilder& handler(std::string name, void (T::*fn)(A)) {
    using Arg = std::decay_t<A>;
    constexpr Kind kind = detail::scalar_kind<Arg>();
    info_.handlers.push_back({name, kind, std::is_same_v<Arg, float>, [fn, name](Component& c, const Value& v) {
                                if (!detail::handler_takes(kind, v, c.type(), name)) return;
                                (static_cast<T&>(c).*fn)(detail::from_value<Arg>(v));
                              }});
    return *this;
  }

  TypeBuilder& sequence(std::string name, Sequence (T::*fn)()) {
    info_.sequences.emplace(std::move(name), [fn](Component& c) { return (static_cast<T&>(c).*fn)(); });
    return *this;
  }

  template <typename M>
  TypeBuilder& static_field(std::string name, M* storage) {
    StaticInfo s;
    s.name = std::move(name);
    s.kind = detail::scalar_kind<M>();
    s.component_type = detail::component_type_of<M>();
    s.get = [storage] { return detail::to_value(*storage); };
    s.set = [storage](const Value& v) { *storage = detail::from_value<M>(v); };
    info_.statics.push_back(std::move(s));
    return *this;
  }

  // The static in which the type publishes its live instance (`@Type` in the console reads it).
  TypeBuilder& published(std::string name, Ref<T>* storage) {
    static_field(std::move(name), storage);
    info_.published_instance = [storage]() -> Component* { return storage->get(); };
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <typename T>
struct Registration {
  template <typename Fn>
  Registration(std::string name, Fn&& describe) {
    TypeInfo& info = type_of<T>();
    info.name = std::move(name);
    if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::unique_ptr<Component>(new T()); };
    info.is_instance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    // A type ticks in a phase only when it (or a base of its own) overrides the hook.
    info.has_tick[0] = !std::is_same_v<decltype(&T::on_frame), void (Component::*)()>;
    info.has_tick[1] = !std::is_same_v<decltype(&T::on_physics), void (Component::*)()>;
    info.has_tick[2] = !std::is_same_v<decltype(&T::on_late), void (Component::*)()>;
    TypeBuilder<T> builder(info);
    describe(builder);
    TypeRegistry::get().add(info);
  }
};

template <typename T>
T* GameObject::add() {
  return static_cast<T*>(attach(std::unique_ptr<Component>(new T()), type_of<T>()));
}

template <typename T>
T* GameObject::get_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (T* own = get<T>()) return own;
  for (GameObject* c : children())
    if (T* found = c->get_in_children<T>(include_inactive)) return found;
  return nullptr;
}

}  // namespace engine
