/*
 * Checks how UI objects get their screen rectangles and how stacking then decides hits and
 * drawing. Rects follow from the anchors, the parent's rect and the world's current screen size,
 * with y growing downwards. Hits and drawing go by canvas sort order first and hierarchy order
 * second, but a hit takes the topmost target while drawing runs from back to front. The last test
 * covers image sizes and fill limits, and it changes a lookup that lives outside the World.
 */
#include <gtest/gtest.h>

#include "fixture.h"

using comp_test::canvas;
using comp_test::centre_of;
using comp_test::Layout;
using comp_test::panel;
using comp_test::rect;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::World;
namespace ui = engine::ui;

namespace {

// The tolerance absorbs rounding from the 1.5 scale and the fractional reference width; the name
// goes into the message because many rows share these lines.
void expect_rect(const ui::Rect& got, const ui::Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.w, want.w, 0.01f) << what;
  EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

// Size is the anchor span times the parent size plus the size field, and the position runs from
// the anchors to the pivot. Top right on the small screen: 1280 - 10 - 100 = 1170. On the wide one
// the layout is done in reference units and then scaled: (1706.7 - 110) * 1.5 = 2395. A negative
// size on stretched anchors makes a margin: 1280 - 20 = 1260, with 10 left on either side.
TEST(UiLayout, AnchorsPlaceThingsAtEdgesOnWideAndReferenceScreens) {
  struct Case {
    const char* name;
    Layout layout;
    ui::Rect at_720p;   // 1280x720, scale 1
    ui::Rect at_21_9;   // 2560x1080, scale 1.5, reference width 1706.7
  };
  const std::vector<Case> cases = {
      {"top left", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 20, 0}, {100, 50, 0}}, {10, 20, 100, 50}, {15, 30, 150, 75}},
      {"top right", {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-10, 20, 0}, {100, 50, 0}},
       {1170, 20, 100, 50}, {2395, 30, 150, 75}},
      {"bottom right", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {-10, -20, 0}, {100, 50, 0}},
       {1170, 650, 100, 50}, {2395, 975, 150, 75}},
      {"bottom left", {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {100, 50, 0}}, {0, 670, 100, 50}, {0, 1005, 150, 75}},
      {"centre", {{.5f, .5f, 0}, {.5f, .5f, 0}, {.5f, .5f, 0}, {0, 0, 0}, {200, 100, 0}},
       {540, 310, 200, 100}, {1130, 465, 300, 150}},
      {"centre, moved down right", {{.5f, .5f, 0}, {.5f, .5f, 0}, {.5f, .5f, 0}, {40, 30, 0}, {200, 100, 0}},
       {580, 340, 200, 100}, {1190, 510, 300, 150}},
      {"stretched with a margin", {{0, 0, 0}, {1, 1, 0}, {.5f, .5f, 0}, {0, 0, 0}, {-20, -20, 0}},
       {10, 10, 1260, 700}, {15, 15, 2530, 1050}},
      {"full-width bar at the top", {{0, 0, 0}, {1, 0, 0}, {.5f, 0, 0}, {0, 0, 0}, {0, 80, 0}},
       {0, 0, 1280, 80}, {0, 0, 2560, 120}},
  };
  for (const Case& c : cases) {
    World w;
    GameObject* root = canvas(w, "Canvas");
    GameObject* o = rect(w, root, "Thing", c.layout);
    w.screen_size = {1280, 720};
    expect_rect(ui::screen_rect(*o), c.at_720p, std::string(c.name) + " at 1280x720");
    // Only the screen size changes between the two checks, so the rect must come from the current
    // size, not from the one at building time.
    w.screen_size = {2560, 1080};
    expect_rect(ui::screen_rect(*o), c.at_21_9, std::string(c.name) + " at 2560x1080");
  }
}

TEST(UiLayout, ChildrenLayOutInTheirParentAndPlainObjectsTakeTheParentRect) {
  World w;
  w.screen_size = {2560, 1080};
  GameObject* root = canvas(w, "Canvas");
  GameObject* box = rect(w, root, "Box", {.position = {}, .size = {200, 100, 0}});  // (1130, 465, 300, 150)
  GameObject* corner = rect(w, box, "Corner", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {5, 5, 0}, {10, 10, 0}});
  GameObject* plain = w.create_object("Plain", box);
  GameObject* deeper = rect(w, plain, "Deeper", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {20, 20, 0}});
  // Offsets scale too: 5 * 1.5 = 7.5 is added to the box corner at (1130, 465).
  expect_rect(ui::screen_rect(*corner), {1137.5f, 472.5f, 15, 15}, "corner of the box");
  expect_rect(ui::screen_rect(*plain), ui::screen_rect(*box), "no RectTransform");
  // The box ends at (1430, 615), and going back by the scaled size of 30 gives (1400, 585).
  expect_rect(ui::screen_rect(*deeper), {1400, 585, 30, 30}, "bottom right of the plain object's rect");
  expect_rect(ui::screen_rect(*root), {0, 0, 2560, 1080}, "the canvas covers the screen");

  // With no canvas above it the object has no area to be laid out in, so its rect is empty.
  GameObject* loose = rect(w, nullptr, "NotOnACanvas", {});
  EXPECT_EQ(ui::screen_rect(*loose), ui::Rect{});
}

TEST(UiHitTest, TopmostTargetWins) {
  World w;
  GameObject* root = canvas(w, "Canvas");
  GameObject* back = panel(w, root, "Back", {0, 0, 0}, {400, 400, 0});     // 440..840, 160..560
  GameObject* front = panel(w, root, "Front", {150, 0, 0}, {200, 200, 0});  // 690..890, 260..460
  GameObject* child = panel(w, back, "BackChild", {-100, 0, 0}, {100, 100, 0});  // 490..590, 310..410
  // overlap lies in both back and front, on_child in back and its child, and the other points in
  // one panel or none.
  const Vec2 overlap{750, 360}, back_only{460, 180}, on_child{540, 360}, only_front{880, 360}, nothing{100, 100};

  EXPECT_EQ(ui::hit_test(w, overlap), front) << "a later sibling lies over an earlier one";
  EXPECT_EQ(ui::hit_test(w, back_only), back);
  EXPECT_EQ(ui::hit_test(w, on_child), child) << "children lie over their parent";
  EXPECT_EQ(ui::hit_test(w, only_front), front);
  EXPECT_EQ(ui::hit_test(w, nothing), nullptr);

  front->get<engine::Image>()->raycast_target = false;
  EXPECT_EQ(ui::hit_test(w, overlap), back) << "a non-target passes the touch through";
  front->get<engine::Image>()->raycast_target = true;

  front->set_active(false);
  EXPECT_EQ(ui::hit_test(w, overlap), back) << "inactive objects take no touches";
  front->set_active(true);

  auto* label = front->add<engine::Text>();
  // The image is switched off so that the text alone decides whether front is hit.
  front->get<engine::Image>()->set_enabled(false);
  EXPECT_EQ(ui::hit_test(w, overlap), back) << "a text is no target by default";
  label->raycast_target = true;
  EXPECT_EQ(ui::hit_test(w, overlap), front);

  // A button with no image still takes touches on its rect.
  GameObject* bare = rect(w, root, "BareButton", {.position = {-500, -300, 0}, .size = {50, 50, 0}});
  bare->add<engine::Button>();
  EXPECT_EQ(ui::hit_test(w, centre_of(bare)), bare);

  root->get<engine::Canvas>()->set_enabled(false);
  EXPECT_EQ(ui::hit_test(w, back_only), nullptr) << "a disabled canvas takes its whole tree out";
}

TEST(UiHitTest, CanvasSortOrderBeatsHierarchyOrder) {
  World w;
  GameObject* high = canvas(w, "High", 5);
  GameObject* low = canvas(w, "Low", 0);
  GameObject* a = panel(w, high, "A", {}, {300, 300, 0});
  GameObject* b = panel(w, low, "B", {}, {300, 300, 0});
  const Vec2 mid{640, 360};
  EXPECT_EQ(ui::hit_test(w, mid), a) << "the higher sort order is on top even though it comes first";
  high->get<engine::Canvas>()->sort_order = -1;
  EXPECT_EQ(ui::hit_test(w, mid), b);
  // High was created first, so with both orders at -1 Low comes later in the hierarchy and lies on
  // top.
  low->get<engine::Canvas>()->sort_order = -1;
  EXPECT_EQ(ui::hit_test(w, mid), b) << "equal orders keep hierarchy order";

  // A nested canvas that is disabled hides only its own subtree.
  GameObject* nested = w.create_object("Nested", low);
  nested->add<engine::Canvas>()->set_enabled(false);
  panel(w, nested, "Hidden", {}, {300, 300, 0});
  EXPECT_EQ(ui::hit_test(w, mid), b);
  // And a canvas inside it stays hidden with it, whatever its own order.
  GameObject* inner = w.create_object("Inner", nested);
  // An order of 9 would win outright if the disabled canvas above it did not count.
  inner->add<engine::Canvas>()->sort_order = 9;
  panel(w, inner, "InnerPanel", {}, {300, 300, 0});
  EXPECT_EQ(ui::hit_test(w, mid), b);
}

TEST(UiDraw, ElementsComeBackToFrontWithTintsAndRects) {
  World w;
  GameObject* top = canvas(w, "Top", 2);
  GameObject* bottom = canvas(w, "Bottom", 1);
  GameObject* label = rect(w, top, "Label", {});
  label->add<engine::Text>()->text = "hi";
  GameObject* btn = panel(w, bottom, "Btn", {}, {100, 40, 0});
  auto* button = btn->add<engine::Button>();
  button->interactable = false;
  btn->add<engine::Text>()->text = "Go";
  GameObject* hidden = panel(w, bottom, "Hidden", {}, {10, 10, 0});
  hidden->get<engine::Image>()->set_enabled(false);

  std::vector<std::string> order;
  engine::Color btn_color;
  ui::for_each_ui_element(w, [&](const ui::UiElement& e) {
    order.push_back(e.object->name() + (e.kind == ui::UiElement::Kind::image ? ":image" : ":text"));
    // The button's object yields an image and a text; testing e.image keeps the text's colour out
    // of the value checked below.
    if (e.object == btn && e.image) {
      btn_color = e.color;
      expect_rect(e.rect, ui::screen_rect(*btn), "button rect");
    }
  });
  // Bottom has the lower sort order, so it comes first although it was created second. On one
  // object the image precedes the text, and the disabled image is left out.
  EXPECT_EQ(order, (std::vector<std::string>{"Btn:image", "Btn:text", "Label:text"}));
  EXPECT_EQ(btn_color, button->disabled_color) << "a white image takes the button's disabled tint";
}

}  // namespace

namespace {

TEST(UiImage, NaturalSizeComesFromTheRenderersLookupOrDefaults) {
  World w;
  GameObject* root = canvas(w, "Canvas");
  GameObject* logo = rect(w, root, "Logo", {});
  auto* image = logo->add<engine::Image>();
  image->picture = "logo";
  EXPECT_EQ(image->natural_size(), (Vec3{64, 64, 0})) << "headless, nothing registered";
  // This lookup is not tied to a World, so it is set back to null below; otherwise later tests
  // could get 300x150 for this picture instead of the 64x64 default.
  engine::set_picture_size_lookup([](const std::string& name) -> std::optional<Vec2> {
    if (name == "logo") return Vec2{300, 150};
    return std::nullopt;
  });
  EXPECT_EQ(image->natural_size(), (Vec3{300, 150, 0}));
  image->set_native_size();
  EXPECT_EQ(logo->get<engine::RectTransform>()->size, (Vec3{300, 150, 0}));
  image->picture = "unknown";
  EXPECT_EQ(image->natural_size(), (Vec3{64, 64, 0}));
  engine::set_picture_size_lookup(nullptr);

  image->fill_amount = 1.7f;
  // fill() clamps the raw field to 0..1, so 1.7 gives 1 and -0.2 gives 0.
  EXPECT_FLOAT_EQ(image->fill(), 1.0f);
  image->fill_amount = -0.2f;
  EXPECT_FLOAT_EQ(image->fill(), 0.0f);
}

}  // namespace
