/*
 * Answers by-name lookups over the type descriptions that registration fills in, and supplies the
 * value checks those descriptions carry. Each lookup starts at the type asked about and follows
 * the base links upward, so inherited entries are found without being copied into derived types.
 * The registry maps names to descriptions that live elsewhere, one per C++ type, which is why
 * types can be compared by address.
 */
#include "engine/core/reflect.h"

#include <fmt/format.h>

#include "engine/base/log.h"
#include "engine/core/world.h"

namespace engine {

std::string_view kind_name(Kind k) {
  switch (k) {
    case Kind::none: return "nothing";
    case Kind::boolean: return "bool";
    case Kind::integer: return "int";
    case Kind::real: return "float";
    case Kind::string: return "string";
    case Kind::color: return "colour";
    case Kind::vector: return "vector";
    case Kind::rotation: return "rotation";
    case Kind::object: return "object reference";
    case Kind::component: return "component reference";
    case Kind::event: return "event list";
    case Kind::list: return "list";
  }
  return "?";
}

// Only a double offered to an int handler is tested: 3.0 passes, 2.5 is logged and refused. Other
// mismatches pass here and are left to the conversion in from_value.
bool detail::handler_takes(Kind argument, const Value& v, const TypeInfo& type, std::string_view handler) {
  if (argument != Kind::integer || !v.is<double>() || v.whole_int()) return true;
  log::error("{}.{} needs a whole number an int holds, not {}; it was not called", type.name, handler, v.to_string());
  return false;
}

// Both bounds are allowed. The kind is tested before the number is read, and NaN is refused
// because it fails both comparisons.
std::function<std::string(const Value&)> detail::number_range(double low, double high) {
  return [low, high](const Value& v) -> std::string {
    if (v.is_number() && v.number() >= low && v.number() <= high) return {};
    return fmt::format("must be from {} to {}, not {}", low, high, v.to_string());
  };
}

// The nearest type wins, so a derived field hides a base field of the same name.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const HandlerInfo* TypeInfo::handler(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const HandlerInfo& h : t->handlers)
      if (h.name == n) return &h;
  return nullptr;
}

const StaticInfo* TypeInfo::static_field(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const StaticInfo& s : t->statics)
      if (s.name == n) return &s;
  return nullptr;
}

const std::function<Sequence(Component&)>* TypeInfo::sequence(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (auto it = t->sequences.find(n); it != t->sequences.end()) return &it->second;
  return nullptr;
}

bool TypeInfo::is_a(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// Built on first use, so registrations running during static initialization find it ready whatever
// order the source files initialize in.
TypeRegistry& TypeRegistry::get() {
  static TypeRegistry r;
  return r;
}

// Keeps a pointer, not a copy. A second type under the same name replaces the first in lookups.
void TypeRegistry::add(TypeInfo& info) {
  info.registered = true;
  by_name_[info.name] = &info;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& [name, info] : by_name_) out.push_back(info);
  return out;
}

}  // namespace engine
