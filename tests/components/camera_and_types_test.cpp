/*
 * Checks which camera a world picks, what the type registry exposes by name, and what carries over
 * when an object tree is spawned as a copy. Each test builds its own World, so no scene state
 * passes between them. The spawn test runs the longest path: it builds a UI tree, binds its events
 * to a recorder outside that tree, then changes the copy to see who reacts.
 */
#include <gtest/gtest.h>

#include "engine/components/audio.h"
#include "engine/components/animation.h"
#include "engine/components/camera.h"
#include "engine/components/render_data.h"
#include "fixture.h"

using engine::Camera;
using engine::GameObject;
using engine::World;

namespace {

// Depth decides first, and among equal depths the camera that became live last wins. Being live
// takes both the camera's enabled flag and its object's active flag. With depths 3, 3 and 1, index
// 1 beats index 0 by order alone, while the last camera loses on depth although it was enabled
// after both.
TEST(Cameras, TheActiveOneIsTheDeepestLiveCameraOrTheLastEnabledOnATie) {
  struct Cam {
    float depth;
    bool enabled;
    bool object_active;
  };
  struct Case {
    const char* what;
    std::vector<Cam> cams;  // enabled in this order
    int want;               // index, -1 for none
  };
  const std::vector<Case> cases = {
      {"none", {}, -1},
      {"highest depth", {{0, true, true}, {5, true, true}, {2, true, true}}, 1},
      {"disabled camera skipped", {{0, true, true}, {5, false, true}}, 0},
      {"inactive object skipped", {{0, true, true}, {5, true, false}}, 0},
      {"nothing live", {{1, false, true}, {2, true, false}}, -1},
      {"tie goes to the last enabled", {{3, true, true}, {3, true, true}, {1, true, true}}, 1},
      {"negative depths", {{-2, true, true}, {-1, true, true}}, 1},
  };
  for (const Case& c : cases) {
    World w;
    std::vector<Camera*> cams;
    for (std::size_t i = 0; i < c.cams.size(); ++i) {
      auto* cam = w.create_object("Cam" + std::to_string(i))->add<Camera>();
      cam->depth = c.cams[i].depth;
      cam->set_enabled(c.cams[i].enabled);
      cam->object().set_active(c.cams[i].object_active);
      cams.push_back(cam);
    }
    // The sign test comes first because -1 must become a null pointer, never an index into cams.
    EXPECT_EQ(Camera::active(w), c.want < 0 ? nullptr : cams[c.want]) << c.what;
  }

  World w;
  auto* a = w.create_object("A")->add<Camera>();
  auto* b = w.create_object("B")->add<Camera>();
  EXPECT_EQ(Camera::active(w), b);
  a->object().set_active(false);
  a->object().set_active(true);
  EXPECT_EQ(Camera::active(w), a) << "switching a camera's object back on makes it the newest";
  EXPECT_TRUE(a->is_active());
  EXPECT_FALSE(b->is_active());
}

TEST(ComponentTypes, RegisteredUnderTheirSceneNamesWithTheirFields) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> types = {
      {"Canvas", {"sort_order"}},
      {"RectTransform", {"anchor_min", "anchor_max", "pivot", "anchored_position", "size"}},
      {"Text", {"text", "font_size", "color", "alignment", "bold", "raycast_target"}},
      {"Image", {"picture", "color", "fill_amount", "fill_method", "fill_origin", "raycast_target", "natural_size"}},
      {"Button", {"interactable", "onClick", "onDown", "onUp", "normal_color", "pressed_color", "disabled_color", "pressed"}},
      {"Slider", {"value", "interactable", "onValueChanged", "onPress", "fill_rect", "handle_rect"}},
      {"InputField", {"text", "text_component", "placeholder", "character_limit", "content_type", "onValueChanged",
                      "onEndEdit", "focused", "caret"}},
      {"AudioSource", {"clip", "volume", "loop", "play_on_awake", "mute", "playing", "gain"}},
      {"Animation", {"tracks", "play_automatically", "loop", "speed", "length", "playing", "normalized_time"}},
      {"Camera", {"depth", "field_of_view", "near", "far", "clear_color"}},
      {"MeshRenderer", {"mesh", "color", "picture", "cast_shadows", "receive_shadows"}},
      {"Light", {"kind", "color", "intensity", "shadows"}},
  };
  for (const auto& [name, fields] : types) {
    const engine::TypeInfo* t = engine::TypeRegistry::get().find(name);
    // The fatal assertion guards the dereference below and ends the test, so types after a missing
    // one go unchecked; a missing field is only reported and the loop goes on.
    ASSERT_NE(t, nullptr) << name;
    for (const std::string& f : fields) EXPECT_NE(t->field(f), nullptr) << name << "." << f;
  }
  // Both types looked up here are in the table above, so a null result would already have ended
  // the test.
  const engine::TypeInfo* source = engine::TypeRegistry::get().find("AudioSource");
  EXPECT_NE(source->handler("play"), nullptr);
  EXPECT_NE(engine::TypeRegistry::get().find("Button")->handler("click"), nullptr);
}

TEST(ComponentTypes, SpawnedCopiesKeepSceneStateAndPointAtTheirOwnChildren) {
  World w;
  GameObject* root = comp_test::canvas(w, "Canvas");
  GameObject* track = comp_test::panel(w, root, "Volume", {10, 20, 0}, {200, 20, 0});
  auto* slider = track->add<engine::Slider>();
  // With anchors spanning 0 to 1 and no extra size the fill covers the whole track. The slider
  // shows its value by moving anchor_max.x, so 0.3 fills 30 percent of the width.
  GameObject* fill = comp_test::rect(w, track, "Fill", {{0, 0, 0}, {1, 1, 0}, {}, {}, {0, 0, 0}});
  slider->fill_rect = fill;
  slider->set_value(0.3f);
  track->get<engine::Image>()->fill_method = "radial";
  auto* field = track->add<engine::InputField>();
  // The limit has to be in place before the text, so that set_text cuts six characters to four.
  field->character_limit = 4;
  field->set_text("abcdef");
  EXPECT_EQ(field->text(), "abcd");
  auto* rec = w.create_object("Recorder")->add<comp_test::Recorder>();
  // Binding comes after the values are set, so the recorder starts empty and what it hears later
  // stems from the copy.
  comp_test::bind(slider->onValueChanged, *rec, "take_float");
  comp_test::bind(field->onValueChanged, *rec, "take_text");

  GameObject* copy = w.spawn(*track, root);
  EXPECT_TRUE(rec->heard.empty()) << "building a copy fires no value events";
  EXPECT_FLOAT_EQ(copy->get<engine::Slider>()->value(), 0.3f);
  EXPECT_FLOAT_EQ(copy->child("Fill")->get<engine::RectTransform>()->anchor_max.x, 0.3f);
  copy->get<engine::Slider>()->set_value(0.6f);
  EXPECT_EQ(rec->heard, std::vector<std::string>{"float 0.60"}) << "the copy's bindings came along";
  // A handle into the copied tree now leads to the copy's own child, while the bindings still
  // reach the one recorder, which lies outside the tree.
  auto* copied = copy->get<engine::Slider>();
  EXPECT_EQ(copied->fill_rect.get(), copy->child("Fill"));
  EXPECT_FLOAT_EQ(copy->child("Fill")->get<engine::RectTransform>()->anchor_max.x, 0.6f);
  EXPECT_FLOAT_EQ(fill->get<engine::RectTransform>()->anchor_max.x, 0.3f) << "the original is left alone";
  EXPECT_EQ(copy->get<engine::Image>()->fill_method, "radial");
  EXPECT_FLOAT_EQ(slider->value(), 0.3f);
  EXPECT_EQ(copy->get<engine::InputField>()->text(), "abcd");
  EXPECT_EQ(engine::ui::screen_rect(*copy), engine::ui::screen_rect(*track));
}

}  // namespace
