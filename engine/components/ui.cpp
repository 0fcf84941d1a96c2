/*
 * Lays out and operates the screen widgets. Rects are not stored: each query derives them from the
 * screen size, going down from the outermost canvas through child_rect(), so a changed anchor or
 * size counts at once. ui_nodes() lists the objects back to front; for_each_ui_element() passes
 * them on in that order and hit_test() searches them in reverse. Sliders and input fields hold
 * their own value, push it into other objects' RectTransform or Text, and then fire onValueChanged
 * unless the world is being constructed.
 */
#include "engine/components/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/components/text_table.h"
#include "engine/components/ui_input.h"

namespace engine {
namespace {

using ui::Rect;

const Registration<Canvas> canvas_type("Canvas", [](auto& t) { t.field("sort_order", &Canvas::sort_order); });

const Registration<RectTransform> rect_transform_type("RectTransform", [](auto& t) {
  t.field("anchor_min", &RectTransform::anchor_min);
  t.field("anchor_max", &RectTransform::anchor_max);
  t.field("pivot", &RectTransform::pivot);
  t.field("anchored_position", &RectTransform::anchored_position);
  t.field("size", &RectTransform::size);
  t.property("screen_position", &RectTransform::screen_position);
  t.property("screen_extent", &RectTransform::screen_extent);
});

const Registration<Text> text_type("Text", [](auto& t) {
  t.property("key", &Text::key, &Text::set_key).check([](const Value& v) -> std::string {
    const auto* s = v.get_if<std::string>();
    if (!s) return "must be a key of the text table, not " + v.to_string();
    if (!text::has_tables() || text::in_english(*s)) return {};
    return "\"" + *s + "\" is not in the English text table";
  });
  t.field("text", &Text::text);
  t.field("font_size", &Text::font_size);
  t.field("color", &Text::color);
  t.field("alignment", &Text::alignment);
  t.field("bold", &Text::bold);
  t.field("raycast_target", &Text::raycast_target);
});

const Registration<Image> image_type("Image", [](auto& t) {
  t.field("picture", &Image::picture);
  t.field("color", &Image::color);
  t.field("fill_amount", &Image::fill_amount);
  t.field("fill_method", &Image::fill_method);
  t.field("fill_origin", &Image::fill_origin);
  t.field("fill_clockwise", &Image::fill_clockwise);
  t.field("raycast_target", &Image::raycast_target);
  t.property("natural_size", &Image::natural_size);
  t.handler("set_native_size", &Image::set_native_size);
});

const Registration<Button> button_type("Button", [](auto& t) {
  t.field("interactable", &Button::interactable);
  t.field("onClick", &Button::onClick);
  t.field("onDown", &Button::onDown);
  t.field("onUp", &Button::onUp);
  t.field("normal_color", &Button::normal_color);
  t.field("pressed_color", &Button::pressed_color);
  t.field("disabled_color", &Button::disabled_color);
  t.property("pressed", &Button::pressed);
  t.handler("click", &Button::click);
});

const Registration<Slider> slider_type("Slider", [](auto& t) {
  t.field("interactable", &Slider::interactable);
  t.field("onValueChanged", &Slider::onValueChanged);
  t.field("onPress", &Slider::onPress);
  // Before `value`, so that a spawned copy shows its value on its own children.
  t.field("fill_rect", &Slider::fill_rect);
  t.field("handle_rect", &Slider::handle_rect);
  t.property("value", &Slider::value, &Slider::set_value);
  t.handler("set_value", &Slider::set_value);
});

const Registration<InputField> input_field_type("InputField", [](auto& t) {
  t.field("text_component", &InputField::text_component);
  t.field("placeholder", &InputField::placeholder);
  t.field("character_limit", &InputField::character_limit);
  t.field("content_type", &InputField::content_type);
  t.field("interactable", &InputField::interactable);
  t.field("onValueChanged", &InputField::onValueChanged);
  t.field("onEndEdit", &InputField::onEndEdit);
  t.property("text", &InputField::text, &InputField::set_text);
  t.property("focused", &InputField::focused);
  t.property("caret", &InputField::caret, &InputField::set_caret);
  t.handler("focus", &InputField::focus);
  t.handler("submit", &InputField::submit);
  t.handler("backspace", &InputField::backspace);
  t.handler("insert_text", &InputField::insert_text);
});

PictureSizeLookup& picture_sizes() {
  static PictureSizeLookup lookup;
  return lookup;
}

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Guards onValueChanged: values set during construction are applied and shown without firing it.
bool building(const Component& c) { return c.object().world().constructing(); }

// ---------------------------------------------------------------- UTF-8

// Decodes one code point at `i`; returns false (and steps one byte) on a malformed sequence.
bool decode(const std::string& s, std::size_t& i, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xC3 starts with the bits 110, so two bytes. A stray
  // continuation byte, or a length past the end of the string, is malformed.
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return false;
  }
  char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b >> 6) != 0x2) {
      ++i;
      return false;
    }
    // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past the last plane are not text.
  static constexpr char32_t min_of[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 would decode to 0, below the 0x80 where two-byte forms start, and is refused.
  if (cp < min_of[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++i;
    return false;
  }
  i += len;
  out = cp;
  return true;
}

// The inverse of decode(): 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. The code point
// itself is not checked.
std::string encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Malformed bytes are dropped. Carets and character limits count the code points of this form, not
// bytes.
std::u32string decode_all(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    if (decode(s, i, cp)) out += cp;
  }
  return out;
}

std::string encode_all(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) out += encode(cp);
  return out;
}

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

// ---------------------------------------------------------------- layout

Rect child_rect(const Rect& parent, const RectTransform& rt, float scale) {
  // The anchors are fractions of the parent and `size` is added to the box they span, so with
  // spread anchors it acts as a margin and may be negative: in a parent 1000 wide, anchors 0 and 1
  // with size -20 give 980 at scale 1.
  const float ax0 = parent.x + rt.anchor_min.x * parent.w, ay0 = parent.y + rt.anchor_min.y * parent.h;
  const float ax1 = parent.x + rt.anchor_max.x * parent.w, ay1 = parent.y + rt.anchor_max.y * parent.h;
  const float w = (ax1 - ax0) + rt.size.x * scale, h = (ay1 - ay0) + rt.size.y * scale;
  // Places the pivot, then backs off by its share of the width. With anchors and pivot at 0.5, a
  // parent 1000 wide at x 0, size 200, position 10 and scale 1, the pivot lands at 510 and the
  // left edge at 410.
  const float px = ax0 + (ax1 - ax0) * rt.pivot.x + rt.anchored_position.x * scale;
  const float py = ay0 + (ay1 - ay0) * rt.pivot.y + rt.anchored_position.y * scale;
  return {px - rt.pivot.x * w, py - rt.pivot.y * h, w, h};
}

Rect screen_of(const World& w) { return {0, 0, w.screen_size.x, w.screen_size.y}; }

// Goes on past the first canvas found, since the outermost one decides; null when there is none.
const GameObject* root_canvas_of(const GameObject& o) {
  const GameObject* found = nullptr;
  for (const GameObject* at = &o; at; at = at->parent())
    if (at->get<Canvas>()) found = at;
  return found;
}

struct Node {
  GameObject* object;
  Rect rect;
  int order;
};

// Parents come before their children and earlier siblings before later ones, so later entries lie
// on top. An inactive child or a disabled nested canvas takes its whole subtree out.
void walk(GameObject& o, const Rect& rect, int order, float scale, std::vector<Node>& out) {
  out.push_back({&o, rect, order});
  for (GameObject* k : o.children()) {
    if (!k->active_in_hierarchy()) continue;
    if (auto* nested = k->get<Canvas>(); nested && !nested->enabled()) continue;
    const RectTransform* rt = k->get<RectTransform>();
    walk(*k, rt ? child_rect(rect, *rt, scale) : rect, order, scale, out);
  }
}

bool inside_a_canvas(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p->get<Canvas>()) return true;
  return false;
}

// Every object on an enabled canvas, back to front, with its rect.
std::vector<Node> ui_nodes(World& world) {
  // The active canvases come in hierarchy order from the world's index; one inside another
  // canvas belongs to that one (and goes where it goes, or nowhere when it is switched off).
  std::vector<std::pair<GameObject*, int>> canvases;
  for (Component* c : world.find_all(type_of<Canvas>())) {
    auto* canvas = static_cast<Canvas*>(c);
    if (canvas->enabled() && !inside_a_canvas(canvas->object())) canvases.emplace_back(&canvas->object(), canvas->sort_order);
  }
  // Stable, so canvases of equal sort_order stay in hierarchy order.
  std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.second < b.second; });
  std::vector<Node> nodes;
  const float scale = ui::ui_scale(world);
  // A root canvas covers the whole screen, whatever RectTransform it carries.
  for (auto& [canvas, order] : canvases) walk(*canvas, screen_of(world), order, scale, nodes);
  return nodes;
}

// An enabled image or text with raycast_target set is enough. Failing that, an enabled image
// settles the answer as no, even beside a Button; only without one do the widgets themselves
// count.
bool is_touch_target(const GameObject& o) {
  const Image* image = o.get<Image>();
  if (image && !image->enabled()) image = nullptr;
  if (image && image->raycast_target) return true;
  if (const Text* text = o.get<Text>(); text && text->enabled() && text->raycast_target) return true;
  if (image) return false;
  for (auto& c : o.components())
    if (c->enabled() && (dynamic_cast<Button*>(c.get()) || dynamic_cast<Slider*>(c.get()) ||
                         dynamic_cast<InputField*>(c.get())))
      return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- RectTransform

Vec3 RectTransform::screen_position() const {
  ui::Rect r = ui::screen_rect(object());
  return {r.x, r.y, 0};
}

Vec3 RectTransform::screen_extent() const {
  ui::Rect r = ui::screen_rect(object());
  return {r.w, r.h, 0};
}

// ---------------------------------------------------------------- Image

void set_picture_size_lookup(PictureSizeLookup lookup) { picture_sizes() = std::move(lookup); }

// std::clamp passes NaN through, so it is turned into 0 first.
float Image::fill() const { return std::isnan(fill_amount) ? 0.0f : std::clamp(fill_amount, 0.0f, 1.0f); }

// Falls back to 64 by 64 when there is no picture, no lookup is set or the lookup does not know
// the name.
Vec3 Image::natural_size() const {
  if (!picture.empty() && picture_sizes())
    if (std::optional<Vec2> size = picture_sizes()(picture)) return {size->x, size->y, 0};
  return {64, 64, 0};
}

void Image::set_native_size() {
  auto* rt = object().get<RectTransform>();
  if (!rt) {
    log::warning("{}: Image.set_native_size needs a RectTransform", object().path());
    return;
  }
  rt->size = natural_size();
}

// ---------------------------------------------------------------- Button

bool Button::pressed() const { return held_ > 0 && interactable && active_and_enabled(); }

void Button::click() {
  if (active_and_enabled() && interactable) onClick.fire();
}

Color Button::tint() const {
  if (!interactable) return disabled_color;
  return pressed() ? pressed_color : normal_color;
}

// Counts holds instead of keeping a flag, so with two fingers down the button stays pressed until
// both are up.
void Button::begin_hold() {
  ++held_;
  onDown.fire();
}

void Button::end_hold() {
  if (held_ == 0) return;  // released by a disable in between
  --held_;
  onUp.fire();
}

// A hidden pedal must not stay held down.
void Button::on_disable() { held_ = 0; }

// ---------------------------------------------------------------- Slider

void Slider::set_value(float v) {
  if (std::isnan(v)) return;
  v = std::clamp(v, 0.0f, 1.0f);
  // An unchanged value fires nothing, so a handler that sets the same value back does not loop.
  if (v == value_) return;
  value_ = v;
  show_value();
  if (!building(*this)) onValueChanged.fire(Value(static_cast<double>(value_)));
}

// On a slider starting at x 100 and 200 wide, a point at x 150 gives 0.25. A slider without width
// keeps its value, which avoids dividing by zero.
float Slider::value_at(Vec2 p) const {
  ui::Rect r = ui::screen_rect(object());
  if (r.w <= 0) return value_;
  return std::clamp((p.x - r.x) / r.w, 0.0f, 1.0f);
}

// set_value() returns before touching the children when the value is unchanged, so a slider still
// at its initial value is shown from here.
void Slider::on_enable() { show_value(); }

void Slider::show_value() {
  // The fill moves only its right anchor, so it stretches with the value; the handle gets both
  // anchors on it and keeps its width.
  if (GameObject* fill = fill_rect.get())
    if (auto* rt = fill->get<RectTransform>()) rt->anchor_max.x = value_;
  if (GameObject* handle = handle_rect.get())
    if (auto* rt = handle->get<RectTransform>()) rt->anchor_min.x = rt->anchor_max.x = value_;
}

// ---------------------------------------------------------------- InputField

void Text::set_key(const std::string& key) {
  // The text is looked up once, in the language set at this moment. An empty key leaves `text` as
  // it is.
  key_ = key;
  if (!key_.empty()) text = text::lookup(key_);
}

// A limit of 0 or less means none. The content_type rules belong to insert_text() and are not
// applied here.
void InputField::set_text(const std::string& t) {
  std::u32string chars = decode_all(t);
  if (character_limit > 0 && chars.size() > static_cast<std::size_t>(character_limit)) chars.resize(character_limit);
  changed(encode_all(chars));
}

void InputField::set_caret(int position) {
  const int length = static_cast<int>(decode_all(text_).size());
  caret_ = std::clamp(position, 0, length);
}

void InputField::focus() {
  if (!active_and_enabled() || !interactable || focused_) return;
  // Submitting the field that had the focus fires its onEndEdit before this one takes over, so two
  // fields are not edited at once.
  for (Component* c : object().world().find_all(type_of<InputField>()))
    if (auto* other = static_cast<InputField*>(c); other != this && other->focused_) other->submit();
  focused_ = true;
  caret_ = static_cast<int>(decode_all(text_).size());
}

void InputField::insert_text(const std::string& utf8) {
  std::u32string chars = decode_all(text_);
  // Without focus the text is appended, wherever the caret was left.
  if (!focused_) caret_ = static_cast<int>(chars.size());
  std::size_t at = std::min<std::size_t>(caret_, chars.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp;
    // decode() has already moved `i` on, by a whole character or one bad byte, so skipping cannot
    // stall the loop.
    if (!decode(utf8, i, cp) || is_control(cp)) continue;
    if (character_limit > 0 && chars.size() >= static_cast<std::size_t>(character_limit)) break;
    if (content_type == "integer") {
      const bool digit = cp >= '0' && cp <= '9';
      // Inserting 12-3 into an empty field gives 123: the minus is taken only at the start, and
      // only once.
      const bool sign = cp == '-' && at == 0 && (chars.empty() || chars[0] != '-');
      if (!digit && !sign) continue;
      if (digit && at == 0 && !chars.empty() && chars[0] == '-') continue;  // nothing before the sign
    } else if (content_type == "name") {
      // The start of the text counts as following a space, so a leading apostrophe is refused and
      // the first letter capitalised.
      const char32_t before = at > 0 ? chars[at - 1] : U' ';
      const char32_t after = at < chars.size() ? chars[at] : U'\0';
      const bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp >= 0xC0;
      if (cp == ' ') {
        if (at == 0 || before == ' ' || after == ' ') continue;  // one space between words
      } else if (cp == '\'') {
        if (before == ' ' || before == '\'' || after == '\'') continue;
      } else if (!letter) {
        continue;
      }
      // "o'brien lee" becomes "O'brien Lee": the b follows an apostrophe, not a space. Accented
      // letters are accepted but keep their case.
      if (cp >= 'a' && cp <= 'z' && before == ' ') cp = cp - 'a' + 'A';  // words start capitalised
    }
    chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at), cp);
    ++at;
  }
  caret_ = static_cast<int>(at);
  changed(encode_all(chars));
}

void InputField::backspace() {
  std::u32string chars = decode_all(text_);
  if (!focused_) caret_ = static_cast<int>(chars.size());
  if (caret_ <= 0 || chars.empty()) return;
  const std::size_t at = std::min<std::size_t>(caret_, chars.size());
  chars.erase(at - 1, 1);
  caret_ = static_cast<int>(at - 1);
  changed(encode_all(chars));
}

void InputField::submit() {
  // Cleared before the event, so a handler that focuses the field again is not undone.
  focused_ = false;
  onEndEdit.fire(Value(text_));
}

void InputField::on_enable() { sync(); }

// Ends editing without firing onEndEdit, unlike submit().
void InputField::on_disable() { focused_ = false; }

// The common end of set_text(), insert_text() and backspace(). The text is stored, the caret
// fitted to its length and the labels updated before the event, so handlers see a consistent
// field. An equal text changes and fires nothing.
void InputField::changed(std::string next) {
  if (next == text_) return;
  text_ = std::move(next);
  set_caret(caret_);
  sync();
  if (!building(*this)) onValueChanged.fire(Value(text_));
}

// Either reference may be unset and is then skipped. The placeholder is enabled just while the
// text is empty.
void InputField::sync() {
  if (Text* shown = text_component.get()) shown->text = text_;
  if (Text* hint = placeholder.get()) hint->set_enabled(text_.empty());
}

// ---------------------------------------------------------------- layout and traversal

namespace ui {

float ui_scale(const World& world) {
  // A unit is one pixel on a screen kReferenceHeight high and two on one twice as high; width
  // plays no part. A screen without height gives 1.
  return world.screen_size.y > 0 ? world.screen_size.y / kReferenceHeight : 1.0f;
}

Rect screen_rect(const GameObject& object) {
  const GameObject* canvas = root_canvas_of(object);
  if (!canvas) return {};
  std::vector<const GameObject*> chain;
  // The way up is gathered first and applied from the canvas down, because each rect depends on
  // its parent's. The canvas is left out, as its rect is the screen.
  for (const GameObject* at = &object; at != canvas; at = at->parent()) chain.push_back(at);
  const World& world = object.world();
  const float scale = ui_scale(world);
  Rect rect = screen_of(world);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (const auto* rt = (*it)->get<RectTransform>()) rect = child_rect(rect, *rt, scale);
  return rect;
}

void for_each_ui_element(World& world, const std::function<void(const UiElement&)>& fn) {
  const std::vector<Node> nodes = ui_nodes(world);
  const InputField* editing = focused_input(world);
  const Text* editing_text = editing ? editing->text_component.get() : nullptr;
  const float scale = ui_scale(world);
  for (const Node& n : nodes) {
    UiElement e;
    e.object = n.object;
    e.rect = n.rect;
    e.scale = scale;
    e.canvas_order = n.order;
    // An object with both an image and a text is passed twice, the image first so that the text
    // lies over it.
    if (const Image* image = n.object->get<Image>(); image && image->enabled()) {
      e.kind = UiElement::Kind::image;
      e.image = image;
      const Button* button = n.object->get<Button>();
      e.color = button && button->enabled() ? multiply(image->color, button->tint()) : image->color;
      fn(e);
    }
    if (const Text* text = n.object->get<Text>(); text && text->enabled()) {
      e.kind = UiElement::Kind::text;
      // The element is reused, so the image from the first call has to be cleared.
      e.image = nullptr;
      e.text = text;
      e.color = text->color;
      e.editing = text == editing_text ? editing : nullptr;
      fn(e);
    }
  }
}

GameObject* hit_test(World& world, Vec2 p) {
  const std::vector<Node> nodes = ui_nodes(world);
  // From the front to the back, so the topmost target wins; an object that is no target lets the
  // touch through to what lies below.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (it->rect.contains(p) && is_touch_target(*it->object)) return it->object;
  return nullptr;
}

}  // namespace ui
}  // namespace engine
