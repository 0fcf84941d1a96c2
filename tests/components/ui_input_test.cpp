/*
 * Drives UI controls through simulated pointer and typing calls and checks their state and the
 * events they fire. A touch goes from a screen point to the topmost hit target, then to the
 * control on that object or an ancestor, which the finger holds until it lifts, is cancelled or
 * the control is hidden. Buttons turn this into clicks, sliders into values and input fields into
 * focus. Where the order of events matters, handlers write to one recorder whose list is compared
 * as a whole.
 */
#include <gtest/gtest.h>

#include "fixture.h"

using comp_test::bind;
using comp_test::canvas;
using comp_test::centre_of;
using comp_test::panel;
using comp_test::Recorder;
using engine::Button;
using engine::GameObject;
using engine::InputField;
using engine::Slider;
using engine::Vec2;
using engine::World;
namespace ui = engine::ui;

namespace {

class UiInput : public ::testing::Test {
 protected:
  // The world has to be declared first, since root and rec are initialised from it in declaration
  // order.
  World w;
  GameObject* root = canvas(w, "Canvas");
  Recorder* rec = w.create_object("Recorder")->add<Recorder>();

  Button* button_at(const std::string& name, engine::Vec3 position, engine::Vec3 size = {200, 80, 0}) {
    return panel(w, root, name, position, size)->add<Button>();
  }
};

TEST_F(UiInput, ButtonClicksOnReleaseOverItselfOnly) {
  Button* b = button_at("Go", {});
  int clicks = 0, downs = 0, ups = 0;
  b->onClick.add_listener([&] { ++clicks; });
  b->onDown.add_listener([&] { ++downs; });
  b->onUp.add_listener([&] { ++ups; });
  // The button spans 540..740 by 320..400 on a 1280x720 screen, so (50, 50) lies well outside it.
  const Vec2 on = centre_of(&b->object()), off{50, 50};

  ui::pointer_down(w, 0, on);
  EXPECT_TRUE(b->pressed());
  EXPECT_EQ(clicks, 0) << "no click before the finger lifts";
  ui::pointer_up(w, 0, on);
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(clicks, 1);

  ui::pointer_down(w, 0, on);
  ui::pointer_move(w, 0, off);
  EXPECT_TRUE(b->pressed()) << "a held pedal stays held when the finger slides off";
  ui::pointer_up(w, 0, off);
  EXPECT_EQ(clicks, 1) << "dragged off: no click";
  // Down and up are counted apart from clicks: the second press adds one of each even though the
  // finger left the button before lifting.
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(ups, 2);

  ui::pointer_down(w, 0, off);
  ui::pointer_up(w, 0, on);
  EXPECT_EQ(clicks, 1) << "a finger that went down elsewhere clicks nothing";

  b->interactable = false;
  ui::tap(w, on);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 2) << "a non-interactable button is not even pressed";
  b->click();
  EXPECT_EQ(clicks, 1) << "nor clicked from code";
  EXPECT_EQ(ui::interactable_of(b->object()), nullptr);
}

TEST_F(UiInput, NonInteractableButtonShieldsWhatLiesBelow) {
  Button* below = button_at("Below", {}, {400, 400, 0});
  Button* above = button_at("Above", {});
  int below_clicks = 0;
  below->onClick.add_listener([&] { ++below_clicks; });
  above->interactable = false;
  ui::tap(w, centre_of(&above->object()));
  EXPECT_EQ(below_clicks, 0);
  // Both the button and its image have to stop taking touches before one gets through, since a
  // live button catches them on its rect even without an image.
  above->set_enabled(false);
  ui::tap(w, centre_of(&above->object()));
  EXPECT_EQ(below_clicks, 0) << "its image still takes the touch";
  above->object().get<engine::Image>()->raycast_target = false;
  ui::tap(w, centre_of(&above->object()));
  EXPECT_EQ(below_clicks, 1) << "with the image passing touches through, the button below clicks";
}

TEST_F(UiInput, BoundHandlersRunBeforeRunTimeListenersAndChildrenReachTheirButton) {
  Button* b = button_at("Go", {});
  bind(b->onClick, *rec, "hit");
  b->onClick.add_listener([&] { rec->heard.push_back("listener"); });
  GameObject* icon = panel(w, &b->object(), "Icon", {}, {40, 40, 0});
  EXPECT_EQ(ui::hit_test(w, centre_of(icon)), icon);
  // The hit is the icon itself; the search for a control then climbs to the button above it in the
  // hierarchy.
  EXPECT_EQ(ui::interactable_of(*icon), b);
  ui::tap(w, centre_of(icon));
  EXPECT_EQ(rec->heard, (std::vector<std::string>{"bound", "listener"}));
}

TEST_F(UiInput, FingersHoldTheirOwnButtons) {
  Button* gas = button_at("Gas", {400, 200, 0});
  Button* brake = button_at("Brake", {-400, 200, 0});
  ui::pointer_down(w, 0, centre_of(&gas->object()));
  ui::pointer_down(w, 1, centre_of(&brake->object()));
  EXPECT_TRUE(gas->pressed());
  EXPECT_TRUE(brake->pressed());
  ui::pointer_up(w, 0, centre_of(&gas->object()));
  EXPECT_FALSE(gas->pressed());
  EXPECT_TRUE(brake->pressed());
  ui::tap(w, centre_of(&gas->object()));
  EXPECT_TRUE(brake->pressed()) << "a tap uses a finger of its own";

  // Finger 1 is still down while the object goes off and on. The hold is dropped at once, and the
  // later lift changes nothing.
  brake->object().set_active(false);
  brake->object().set_active(true);
  EXPECT_FALSE(brake->pressed()) << "hiding a held button lets it go";
  ui::pointer_up(w, 1, centre_of(&brake->object()));
  EXPECT_FALSE(brake->pressed());

  int ups = 0;
  gas->onUp.add_listener([&] { ++ups; });
  ui::pointer_down(w, 0, centre_of(&gas->object()));
  // Cancelling still fires onUp, so code that reacts to a release hears of this one too.
  ui::cancel_pointers(w);
  EXPECT_FALSE(gas->pressed()) << "losing focus lets every finger go";
  EXPECT_EQ(ups, 1);
}

TEST_F(UiInput, SliderFollowsItsFingerAndReportsValues) {
  GameObject* track = panel(w, root, "Music", {}, {200, 20, 0});  // x 540..740
  auto* s = track->add<Slider>();
  GameObject* fill = comp_test::rect(w, track, "Fill", {{0, 0, 0}, {1, 1, 0}, {.5f, .5f, 0}, {}, {0, 0, 0}});
  s->fill_rect = fill;
  // The starting value is set before binding so that it is not recorded.
  s->set_value(0.5f);
  bind(s->onValueChanged, *rec, "take_float");
  bind(s->onPress, *rec, "hit");
  const float y = centre_of(track).y;

  // The value is the finger's place along the track: (590 - 540) / 200 = 0.25, and x 640 gives
  // 0.5. The finger id need not start at 0.
  ui::pointer_down(w, 3, {590, y});
  EXPECT_FLOAT_EQ(s->value(), 0.25f);
  ui::pointer_move(w, 3, {1000, y});
  EXPECT_FLOAT_EQ(s->value(), 1.0f) << "dragging past the end clamps";
  // x 1001 clamps to 1 just as 1000 did, so this move adds no event.
  ui::pointer_move(w, 3, {1001, y});
  ui::pointer_move(w, 3, {640, y});
  EXPECT_FLOAT_EQ(s->value(), 0.5f);
  ui::pointer_up(w, 3, {640, y});
  ui::pointer_move(w, 3, {700, y});
  EXPECT_FLOAT_EQ(s->value(), 0.5f) << "a lifted finger drags nothing";
  EXPECT_EQ(rec->heard, (std::vector<std::string>{"bound", "float 0.25", "float 1.00", "float 0.50"}))
      << "press first; an unchanged value fires nothing";
  EXPECT_FLOAT_EQ(fill->get<engine::RectTransform>()->anchor_max.x, 0.5f) << "the fill shows the value";

  s->set_value(7);
  EXPECT_FLOAT_EQ(s->value(), 1.0f);
  s->interactable = false;
  // x 560 would give 0.1 if the slider still reacted.
  ui::pointer_down(w, 3, {560, y});
  EXPECT_FLOAT_EQ(s->value(), 1.0f);
}

TEST_F(UiInput, InputFieldTypingKeepsLimitAndContentType) {
  struct Case {
    const char* content_type;
    int limit;
    std::vector<std::string> typed;
    std::string want;
  };
  // A limit of 0 means no limit. In the first row "abc" leaves room for two more, so "defg" adds
  // only "de". In the third, the lead byte ending the first piece is dropped, not kept to join the
  // next piece. An integer takes a minus only at the front. A name capitalises word starts,
  // squeezes repeated spaces and drops leading ones, and an apostrophe starts no new word.
  const std::vector<Case> cases = {
      {"standard", 5, {"abc", "defg"}, "abcde"},
      {"standard", 3, {"\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9"}, "\xc3\xa9\xc3\xa9\xc3\xa9"},  // characters, not bytes
      {"standard", 0, {"a\x01\nb\xff\xc3", "\xc3\xa9"}, "ab\xc3\xa9"},  // control and broken bytes dropped
      {"standard", 0, {"\xc0\xaf", "\xed\xa0\x80", "ok"}, "ok"},        // overlong and surrogate forms dropped
      {"integer", 0, {"-12a3-", "4"}, "-1234"},
      {"integer", 0, {"--5"}, "-5"},
      {"name", 0, {"john  o'neil"}, "John O'neil"},
      {"name", 0, {" 7 x"}, "X"},
  };
  for (const Case& c : cases) {
    World cw;
    GameObject* cr = canvas(cw, "Canvas");
    auto* f = panel(cw, cr, "Field", {}, {300, 50, 0})->add<InputField>();
    f->content_type = c.content_type;
    f->character_limit = c.limit;
    f->focus();
    for (const std::string& t : c.typed) f->insert_text(t);
    EXPECT_EQ(f->text(), c.want) << c.content_type << " limit " << c.limit;
  }
}

TEST_F(UiInput, InputFieldEditingTapsEventsAndLabels) {
  GameObject* field = panel(w, root, "Name", {0, -100, 0}, {300, 50, 0});
  auto* f = field->add<InputField>();
  GameObject* shown = comp_test::rect(w, field, "Text", {});
  GameObject* hint = comp_test::rect(w, field, "Placeholder", {});
  f->text_component = shown->add<engine::Text>();
  f->placeholder = hint->add<engine::Text>();
  bind(f->onValueChanged, *rec, "take_text");
  bind(f->onEndEdit, *rec, "take_text");
  Button* elsewhere = button_at("Save", {0, 200, 0});

  EXPECT_FALSE(f->focused());
  ui::tap(w, centre_of(field));
  EXPECT_TRUE(f->focused());
  EXPECT_EQ(ui::focused_input(w), f);
  f->insert_text("Ana");
  // The caret stood at 3 after "Ana". Moved to 1, it lets the n in after the A, which gives "Anna"
  // with the caret at 2; backspace then removes the character before the caret.
  f->set_caret(1);
  f->insert_text("n");
  EXPECT_EQ(f->text(), "Anna");
  EXPECT_EQ(f->caret(), 2);
  f->backspace();
  EXPECT_EQ(f->text(), "Ana");
  EXPECT_EQ(shown->get<engine::Text>()->text, "Ana") << "the label shows the text";
  EXPECT_FALSE(hint->get<engine::Text>()->enabled()) << "the placeholder hides while there is text";

  ui::tap(w, centre_of(&elsewhere->object()));
  EXPECT_FALSE(f->focused()) << "touching anything else ends editing";
  EXPECT_EQ(ui::focused_input(w), nullptr);
  // Both events share one handler: the first three entries are value changes, the last is the end
  // of editing.
  EXPECT_EQ(rec->heard, (std::vector<std::string>{"text Ana", "text Anna", "text Ana", "text Ana"}));

  f->set_text("");
  EXPECT_TRUE(hint->get<engine::Text>()->enabled());
  f->interactable = false;
  ui::tap(w, centre_of(field));
  EXPECT_FALSE(f->focused());
}

}  // namespace

namespace {
TEST(HeldByFinger, TrueFromDownToUp) {
  engine::World world;
  engine::GameObject* canvas = world.create_object("Canvas");
  canvas->add<engine::Canvas>();
  // With no RectTransform the wheel takes the canvas rect, so its centre is that of the screen.
  engine::GameObject* wheel = world.create_object("Wheel", canvas);
  wheel->add<engine::Image>();
  auto* slider = wheel->add<engine::Slider>();
  engine::Vec2 centre = engine::ui::screen_rect(*wheel).centre();
  EXPECT_FALSE(engine::ui::held_by_finger(world, *slider));
  engine::ui::pointer_down(world, 3, centre);
  EXPECT_TRUE(engine::ui::held_by_finger(world, *slider));
  engine::ui::pointer_move(world, 3, {centre.x + 500, centre.y});
  EXPECT_TRUE(engine::ui::held_by_finger(world, *slider)) << "still held when the finger slides off";
  engine::ui::pointer_up(world, 3, centre);
  EXPECT_FALSE(engine::ui::held_by_finger(world, *slider));
  engine::ui::tap(world, centre);
  EXPECT_FALSE(engine::ui::held_by_finger(world, *slider)) << "a tap is over at once";
}
}  // namespace
