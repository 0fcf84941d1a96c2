#pragma once
// The UI model: canvases, rect layout, texts, images, buttons, sliders and input fields. Headless
// code and the windowed renderer share it; the renderer only walks `for_each_ui_element`.
//
// Layout: a canvas covers the screen. Its subtree is laid out in reference pixels of a 1280x720
// screen scaled by height, so wider screens (16:9 up to 21:9) get more room sideways and anchors
// pin things to the edges. Rects are y-down from the top-left corner, in reference and screen
// pixels alike. A RectTransform's rect inside its parent's rect follows the usual anchor rules:
//   anchor rect   = parent rect at [anchor_min, anchor_max] (0..1, (0,0) top left)
//   size          = anchor rect size + `size`   (so point anchors take `size` as is)
//   pivot point   = anchor rect point at `pivot` + `anchored_position`
//   rect          = the rect of that size whose `pivot` sits on the pivot point
// An object without a RectTransform takes its parent's rect.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace engine {

// A canvas at the top of a UI tree covers the screen. A canvas inside another one's tree lays out
// as an ordinary child; its enabled flag still hides its subtree, its sort_order is not used.
class Canvas : public Component {
 public:
  // Higher draws (and takes touches) over lower; equal orders keep hierarchy order.
  int sort_order = 0;
};

class RectTransform : public Component {
 public:
  Vec3 anchor_min{0.5f, 0.5f, 0};
  Vec3 anchor_max{0.5f, 0.5f, 0};
  Vec3 pivot{0.5f, 0.5f, 0};
  Vec3 anchored_position;      // reference pixels, y down
  Vec3 size{100, 100, 0};      // reference pixels, added to the anchor rect's size

  // Computed for the console: top-left corner and size in screen pixels.
  Vec3 screen_position() const;
  Vec3 screen_extent() const;
};

class Text : public Component {
 public:
  // Set from a scene, `key` names the words in the language's table (text_table.h) and puts them
  // in `text`; scripts may write `text` after that.
  const std::string& key() const { return key_; }
  void set_key(const std::string& key);

  std::string text;
  int font_size = 28;  // reference pixels
  Color color{0.1f, 0.1f, 0.1f, 1};
  std::string alignment = "left";  // "left", "center", "right"
  bool bold = false;
  bool raycast_target = false;

 private:
  std::string key_;
};

class Image : public Component {
 public:
  std::string picture;  // a generated picture's name; "" draws a plain colour
  Color color;
  float fill_amount = 1;             // 0..1, used when fill_method is not "none"
  std::string fill_method = "none";  // "none", "horizontal", "vertical", "radial"
  // Where filling starts: horizontal 0 left / 1 right; vertical 0 bottom / 1 top;
  // radial 0 bottom, 1 right, 2 top, 3 left, sweeping clockwise unless told otherwise.
  int fill_origin = 0;
  bool fill_clockwise = true;
  bool raycast_target = true;

  float fill() const;  // fill_amount clamped to 0..1
  // The picture's own size in reference pixels (64x64 when nothing better is known).
  Vec3 natural_size() const;
  // Sets the RectTransform's size to the natural size.
  void set_native_size();
};

// The renderer (or a test) says how big a picture is; nothing means "unknown".
using PictureSizeLookup = std::function<std::optional<Vec2>(const std::string& picture)>;
void set_picture_size_lookup(PictureSizeLookup lookup);

class Button : public Component {
 public:
  bool interactable = true;
  EventList onClick;
  EventList onDown;  // a finger went down on it
  EventList onUp;    // that finger lifted, wherever it is
  // Tints of the button's own Image.
  Color normal_color{1, 1, 1, 1};
  Color pressed_color{0.78f, 0.78f, 0.78f, 1};
  Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

  // Held right now by at least one finger (on-screen pedals read this every frame).
  bool pressed() const;
  // A click as if tapped: fires onClick (scene bindings, then run-time listeners) when the button
  // is active, enabled and interactable.
  void click();
  Color tint() const;

  // Used by the touch routing: a finger went down on it / lifted.
  void begin_hold();
  void end_hold();

  void on_disable() override;

 private:
  int held_ = 0;
};

class Slider : public Component {
 public:
  bool interactable = true;
  EventList onValueChanged;  // fired with the new value as its argument
  EventList onPress;         // a finger went down on the slider
  // Optional children that show the value: the fill's right anchor and the handle's anchors
  // follow it.
  Ref<GameObject> fill_rect;
  Ref<GameObject> handle_rect;

  float value() const { return value_; }
  // Clamps to 0..1; a change fires onValueChanged (not while a scene or a spawn is being built).
  void set_value(float v);
  // Value under a screen point, from the slider's rect (left 0, right 1).
  float value_at(Vec2 screen_px) const;

  void on_enable() override;

 private:
  void show_value();
  float value_ = 1;
};

class InputField : public Component {
 public:
  Ref<Text> text_component;  // shows the typed text
  Ref<Text> placeholder;     // shown (enabled) only while the text is empty
  int character_limit = 0;   // in characters; 0: no limit
  std::string content_type = "standard";  // "standard", "integer", "name"
  bool interactable = true;
  EventList onValueChanged;  // fired with the new text
  EventList onEndEdit;       // fired with the text when editing ends

  const std::string& text() const { return text_; }
  // Sets the text as given (cut to the limit); a change fires onValueChanged.
  void set_text(const std::string& t);

  bool focused() const { return focused_; }
  int caret() const { return caret_; }  // in characters
  void set_caret(int position);
  void focus();  // the caret goes to the end; other fields lose focus
  // Typed text from the system's text input, at the caret. Invalid UTF-8, control characters and
  // characters the content type does not allow are dropped; the limit is kept.
  void insert_text(const std::string& utf8);
  void backspace();
  // Ends editing: fires onEndEdit and drops focus.
  void submit();

  void on_enable() override;
  void on_disable() override;

 private:
  void changed(std::string next);
  void sync();
  std::string text_;
  bool focused_ = false;
  int caret_ = 0;
};

namespace ui {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // screen pixels, top-left origin, y down
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr float kReferenceWidth = 1280;
constexpr float kReferenceHeight = 720;
// Screen pixels per reference pixel.
float ui_scale(const World& world);

// Screen rect of an object under a canvas, for the world's current screen size; an object under no
// canvas has an empty rect.
Rect screen_rect(const GameObject& object);

struct UiElement {
  enum class Kind { image, text };
  Kind kind = Kind::image;
  const GameObject* object = nullptr;
  const Image* image = nullptr;  // for images
  const Text* text = nullptr;    // for texts
  Rect rect;
  Color color;                // final colour (a button's tint applied to its image)
  float scale = 1;            // screen pixels per reference pixel, for font sizes
  int canvas_order = 0;
  const InputField* editing = nullptr;  // set on the text of the focused input field (caret)
};

// Every visible image and text in draw order (back to front): canvases by sort order, then the
// hierarchy in order, parents before children, an object's image before its text.
void for_each_ui_element(World& world, const std::function<void(const UiElement&)>& fn);

}  // namespace ui
}  // namespace engine
