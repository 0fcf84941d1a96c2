// The gameplay scene's panels over its HUD and driving controls. A panel that starts or ends a
// mission, a notice and the black screen cover the whole screen, so no control behind them takes a
// finger while they are up; the offers and door prompts come up while the player drives or walks
// on, so every control stays free beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/components/ui.h"
#include "engine/components/ui_input.h"
#include "engine/scenefile/scene_file.h"
#include "game_world.h"

namespace {

using engine::GameObject;

bool inside(const GameObject* o, const GameObject& ancestor) {
  for (const GameObject* at = o; at; at = at->parent())
    if (at == &ancestor) return true;
  return false;
}

// Panels that take the whole screen while they are up.
const std::set<std::string> kWholeScreen = {
    "pnlchkkk",  "pnldestructionstart", "Narrowpnlstart", "Poilicepnlstart", "compnl",     "compnl1",
    "FailedPnl", "failpnlboxes",        "failpnl",        "FailedPnltime",   "noInternet", "noAd",
    "blackpnl"};

class GameplayPanels : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    std::vector<std::string> errors;
    const std::filesystem::path content = CITYDRIVE_SOURCE_DIR "/content";
    auto order = engine::scenefile::read_build_order(content, errors);
    ASSERT_TRUE(order) << (errors.empty() ? "" : errors.front());
    world.set_build_order(*order);
    world.set_scene_file_loader(engine::scenefile::make_loader(content / "scenes"));
    auto gameplay = std::find_if(order->begin(), order->end(), [](auto& s) { return s.name == "Gameplay"; });
    ASSERT_NE(gameplay, order->end());
    world.load_now(static_cast<int>(gameplay - order->begin()));
    frames(2);
    panels = world.find_path("/Panels");
    ASSERT_TRUE(panels);
  }

  // Buttons and sliders of the scene outside the panels that a finger could reach now.
  std::vector<GameObject*> controls_behind() {
    std::vector<GameObject*> out;
    for (const engine::TypeInfo* type : {&engine::type_of<engine::Button>(), &engine::type_of<engine::Slider>()})
      for (engine::Component* c : world.find_all(*type)) {
        GameObject& o = c->object();
        if (!inside(&o, *panels) && o.active_in_hierarchy() && engine::ui::screen_rect(o).w > 0) out.push_back(&o);
      }
    return out;
  }

  GameObject* panels = nullptr;
};

TEST_F(GameplayPanels, WholeScreenPanelsCoverTheControlsAndTheOthersLeaveThemFree) {
  std::vector<GameObject*> controls = controls_behind();
  ASSERT_FALSE(controls.empty()) << "the HUD and the driving controls are up";
  std::set<std::string> met;
  const engine::Vec2 screens[] = {{1280, 720}, {2520, 1080}};
  for (GameObject* panel : panels->children()) {
    ASSERT_FALSE(panel->active_self()) << panel->path() << " is up when the scene starts";
    const bool whole_screen = kWholeScreen.contains(panel->name());
    if (whole_screen) met.insert(panel->name());
    panel->set_active(true);
    for (engine::Vec2 screen : screens) {
      world.screen_size = screen;
      for (GameObject* control : controls) {
        GameObject* hit = engine::ui::hit_test(world, engine::ui::screen_rect(*control).centre());
        if (whole_screen)
          EXPECT_TRUE(inside(hit, *panel)) << panel->path() << " leaves " << control->path() << " free at "
                                           << screen.x << "x" << screen.y;
        else
          EXPECT_FALSE(inside(hit, *panel)) << panel->path() << " covers " << control->path() << " at " << screen.x
                                            << "x" << screen.y;
      }
    }
    world.screen_size = {1280, 720};
    panel->set_active(false);
  }
  EXPECT_EQ(met, kWholeScreen) << "every whole-screen panel is in the scene";
}

}  // namespace
