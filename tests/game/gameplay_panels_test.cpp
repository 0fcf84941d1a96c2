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
#include "game/frontend/main_menu.h"
#include "game/level/gamemanager.h"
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
  void TearDown() override {
    MainMenu::Levelno = 0;
    GameWorld::TearDown();
  }
  void SetUp() override {
    GameWorld::SetUp();
    const int gameplay = use_game_scenes("Gameplay");
    ASSERT_GE(gameplay, 0);
    // The checkpoint run: its intro hands the car over after 4 s with the HUD and controls up.
    MainMenu::Levelno = 4;
    world.load_now(gameplay);
    advance(4.5);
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

  // The panels under `root`: its children, and the children of a group (an object that shows
  // nothing itself and stays up, such as the lesson's rule prompts).
  static std::vector<GameObject*> panels_in(GameObject& root) {
    std::vector<GameObject*> out;
    for (GameObject* child : root.children()) {
      const bool group = child->active_self() && !child->get<engine::Image>() && !child->children().empty();
      if (!group) {
        out.push_back(child);
        continue;
      }
      for (GameObject* panel : child->children()) out.push_back(panel);
    }
    return out;
  }

  GameObject* panels = nullptr;
};

TEST_F(GameplayPanels, WholeScreenPanelsCoverTheControlsAndTheOthersLeaveThemFree) {
  std::vector<GameObject*> driving = controls_behind();
  ASSERT_FALSE(driving.empty()) << "the HUD and the driving controls are up";
  // The door prompts come up only on foot: they are held against the walking controls.
  gamemanager* director = gamemanager::inst.get();
  ASSERT_TRUE(director);
  director->playbtn->set_active(false);
  director->personcontrol->set_active(true);
  const std::vector<GameObject*> walking = controls_behind();
  ASSERT_FALSE(walking.empty()) << "the walking controls are up";
  director->personcontrol->set_active(false);
  director->playbtn->set_active(true);
  std::set<std::string> met;
  const engine::Vec2 screens[] = {{1280, 720}, {2520, 1080}};
  for (GameObject* panel : panels_in(*panels)) {
    ASSERT_FALSE(panel->active_self()) << panel->path() << " is up when the scene starts";
    const bool whole_screen = kWholeScreen.contains(panel->name());
    const bool on_foot = panel->name().starts_with("door");
    const std::vector<GameObject*>& controls = on_foot ? walking : driving;
    if (on_foot) {
      director->playbtn->set_active(false);
      director->personcontrol->set_active(true);
    }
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
    if (on_foot) {
      director->personcontrol->set_active(false);
      director->playbtn->set_active(true);
    }
  }
  EXPECT_EQ(met, kWholeScreen) << "every whole-screen panel is in the scene";
}

// The first-play guide's card comes up while the player walks and drives on: it takes no finger
// from the walking or driving controls or the HUD, and it stays clear of the door prompts it
// explains, on a 16:9 and a 21:9 screen.
TEST_F(GameplayPanels, TheGuideCardLeavesTheControlsAndTheDoorPromptsFree) {
  GameObject* card = world.find_path("/Guide/Card");
  ASSERT_TRUE(card);
  gamemanager* director = gamemanager::inst.get();
  ASSERT_TRUE(director);
  const std::vector<GameObject*> driving = controls_behind();
  director->playbtn->set_active(false);
  director->personcontrol->set_active(true);
  const std::vector<GameObject*> walking = controls_behind();
  ASSERT_FALSE(driving.empty());
  ASSERT_FALSE(walking.empty());
  auto overlap = [](const engine::ui::Rect& a, const engine::ui::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  card->set_active(true);
  for (engine::Vec2 screen : {engine::Vec2{1280, 720}, engine::Vec2{2520, 1080}}) {
    world.screen_size = screen;
    const engine::ui::Rect shown = engine::ui::screen_rect(*card);
    for (const std::vector<GameObject*>* controls : {&driving, &walking})
      for (GameObject* control : *controls) {
        if (inside(control, *card)) continue;
        EXPECT_FALSE(overlap(shown, engine::ui::screen_rect(*control)))
            << "the guide card covers " << control->path() << " at " << screen.x << "x" << screen.y;
      }
    for (GameObject* door : panels->children()) {
      if (!door->name().starts_with("door")) continue;
      door->set_active(true);
      GameObject* prompt = world.find_path(door->path() + "/Card");
      ASSERT_TRUE(prompt);
      EXPECT_FALSE(overlap(shown, engine::ui::screen_rect(*prompt))) << "the guide card covers " << door->path();
      door->set_active(false);
    }
  }
  world.screen_size = {1280, 720};
}

}  // namespace
