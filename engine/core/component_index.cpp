#include "engine/core/component_index.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace engine {

struct ComponentIndex::Query {
  const TypeInfo* type = nullptr;
  std::vector<Bucket*> matched;
  std::size_t examined = 0;        // how many of bucket_order_ were looked at
  std::vector<Bucket*> undecided;  // empty when looked at: tested once they have a member
  std::vector<Component*> sorted;  // every match, in hierarchy order
  std::uint64_t sorted_at = 0;     // the clock when `sorted` was made (0: never)
  std::vector<Component*> active;  // the matches on active objects, in hierarchy order
  std::uint64_t active_of = 0;     // the `sorted_at` it was filtered from
  std::uint64_t active_at = 0;     // the activity clock then
};

namespace {

bool in_active_hierarchy(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (!p->active_in_hierarchy()) return false;
  return true;
}

std::uint32_t position_on_object(const Component& c) {
  const auto& list = c.object().components();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &c) return static_cast<std::uint32_t>(i);
  return static_cast<std::uint32_t>(list.size());
}

}  // namespace

ComponentIndex::ComponentIndex() = default;
ComponentIndex::~ComponentIndex() = default;

// Depth first, the way a walk from the roots meets them: an ancestor before what it holds,
// siblings in the order of their list.
bool ComponentIndex::before(const GameObject& a, const GameObject& b) {
  int da = 0, db = 0;
  for (const GameObject* p = a.parent_; p; p = p->parent_) ++da;
  for (const GameObject* p = b.parent_; p; p = p->parent_) ++db;
  const GameObject* x = &a;
  const GameObject* y = &b;
  for (; da > db; --da) x = x->parent_;
  if (x == &b) return false;  // b holds a
  for (; db > da; --db) y = y->parent_;
  if (y == &a) return true;  // a holds b
  while (x->parent_ != y->parent_) {
    x = x->parent_;
    y = y->parent_;
  }
  return x->list_slot_ < y->list_slot_;
}

ComponentIndex::Bucket& ComponentIndex::bucket_of(const TypeInfo& exact) {
  auto& slot = buckets_[&exact];
  if (!slot) {
    slot = std::make_unique<Bucket>();
    slot->type = &exact;
    bucket_order_.push_back(slot.get());
  }
  return *slot;
}

void ComponentIndex::add(Component& c) {
  if (c.index_slot_ != ~0u) return;
  Bucket& b = bucket_of(*c.type_);
  c.index_slot_ = static_cast<std::uint32_t>(b.members.size());
  b.members.push_back(&c);
  ++members_;
  changed(b);
}

void ComponentIndex::remove(Component& c) {
  if (c.index_slot_ == ~0u) return;
  Bucket& b = bucket_of(*c.type_);
  Component* last = b.members.back();
  b.members[c.index_slot_] = last;
  last->index_slot_ = c.index_slot_;
  b.members.pop_back();
  c.index_slot_ = ~0u;
  --members_;
  changed(b);
}

void ComponentIndex::moved(const GameObject& top) {
  for (const auto& c : top.components_)
    if (c->index_slot_ != ~0u) changed(bucket_of(*c->type_));
  for (const GameObject* k : top.children_.slots())
    if (k) moved(*k);
}

ComponentIndex::Query& ComponentIndex::query_of(const TypeInfo& type) const {
  auto& slot = queries_[&type];
  if (!slot) {
    slot = std::make_unique<Query>();
    slot->type = &type;
  }
  return *slot;
}

const std::vector<Component*>& ComponentIndex::sorted(Query& q) const {
  // A bucket's type matches when it is the asked type or its members pass the asked type's own
  // test (the C++ type's, so a base a registration leaves unnamed still counts).
  auto matches = [&](const Bucket& b) { return b.type == q.type || q.type->is_instance(*b.members.front()); };
  bool stale = q.sorted_at == 0;
  for (; q.examined < bucket_order_.size(); ++q.examined) {
    Bucket* b = bucket_order_[q.examined];
    if (b->members.empty()) {
      q.undecided.push_back(b);
    } else if (matches(*b)) {
      q.matched.push_back(b);
      stale = true;
    }
  }
  std::erase_if(q.undecided, [&](Bucket* b) {
    if (b->members.empty()) return false;
    if (matches(*b)) {
      q.matched.push_back(b);
      stale = true;
    }
    return true;
  });
  for (const Bucket* b : q.matched)
    if (b->changed_at > q.sorted_at) stale = true;
  if (!stale) return q.sorted;

  struct Entry {
    Component* c;
    std::uint32_t position;
  };
  std::vector<Entry> entries;
  for (const Bucket* b : q.matched)
    for (Component* c : b->members) entries.push_back({c, position_on_object(*c)});
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const GameObject& oa = a.c->object();
    const GameObject& ob = b.c->object();
    if (&oa == &ob) return a.position < b.position;
    return before(oa, ob);
  });
  q.sorted.clear();
  for (const Entry& e : entries) q.sorted.push_back(e.c);
  q.sorted_at = clock_;
  return q.sorted;
}

const std::vector<Component*>& ComponentIndex::active(Query& q) const {
  const std::vector<Component*>& all = sorted(q);
  if (q.active_of == q.sorted_at && q.active_at == activity_clock_) return q.active;
  q.active.clear();
  for (Component* c : all)
    if (in_active_hierarchy(c->object())) q.active.push_back(c);
  q.active_of = q.sorted_at;
  q.active_at = activity_clock_;
  return q.active;
}

std::vector<Component*> ComponentIndex::all(const TypeInfo& type, bool include_inactive) const {
  if (!type.is_instance) return {};
  Query& q = query_of(type);
  return include_inactive ? sorted(q) : active(q);
}

Component* ComponentIndex::first(const TypeInfo& type) const {
  if (!type.is_instance) return nullptr;
  Query& q = query_of(type);
  const std::vector<Component*>& all = sorted(q);
  if (q.active_of == q.sorted_at && q.active_at == activity_clock_) return q.active.empty() ? nullptr : q.active.front();
  for (Component* c : all)
    if (in_active_hierarchy(c->object())) return c;
  return nullptr;
}

}  // namespace engine
