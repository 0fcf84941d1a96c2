// Banners sit above every scene and take the touches that land on them, so a banner over a button
// makes the button dead. Every shipped scene is loaded with every banner slot up, at the phone
// screen shapes the layout serves, and no slot may cover a button, slider or input field the scene
// can show (its hidden panels count: a flow may open any of them under any banner).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adservice/house_ad_service.h"
#include "adservice/house_ads_view.h"
#include "engine/components/ui.h"
#include "engine/scenefile/scene_file.h"
#include "game_world.h"

namespace {

using engine::GameObject;
using engine::ui::Rect;

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* at = &o; at; at = at->parent())
    if (at == &ancestor) return true;
  return false;
}

struct Widget {
  std::string path;
  Rect rect;
};

// The interactive widgets of the loaded scene, shown or not, outside `skip`.
std::vector<Widget> widgets(engine::World& world, const GameObject& skip) {
  std::vector<Widget> out;
  for (const engine::TypeInfo* type : {&engine::type_of<engine::Button>(), &engine::type_of<engine::Slider>(),
                                       &engine::type_of<engine::InputField>()})
    for (engine::Component* c : world.find_all(*type, true)) {
      const GameObject& o = c->object();
      if (inside(o, skip)) continue;
      Rect r = engine::ui::screen_rect(o);
      if (r.w > 0 && r.h > 0) out.push_back({o.path(), r});
    }
  return out;
}

class BannerLayout : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    auto s = std::make_unique<adservice::HouseAdService>();
    service = s.get();
    adservice::install(std::move(s));
    std::vector<std::string> errors;
    const std::filesystem::path content = CITYDRIVE_SOURCE_DIR "/content";
    auto order = engine::scenefile::read_build_order(content, errors);
    ASSERT_TRUE(order) << (errors.empty() ? "" : errors.front());
    scenes = *order;
    world.set_build_order(*order);
    world.set_scene_file_loader(engine::scenefile::make_loader(content / "scenes"));
  }
  void TearDown() override { adservice::install(nullptr); }

  // Every slot's banner up; the view that shows them.
  GameObject& all_banners_up() {
    for (int slot = 0; slot < adservice::HouseAdService::kSlots; ++slot) service->show_banner(slot);
    auto* view = world.find_first<adservice::HouseAdsView>();
    EXPECT_TRUE(view);
    return view->object();
  }

  adservice::HouseAdService* service = nullptr;
  std::vector<engine::SceneEntry> scenes;
};

TEST_F(BannerLayout, NoBannerSlotCoversAWidgetOfAShippedScene) {
  // 16:9, 19.5:9 and 21:9 phones; the layout scales by height, so only the width changes.
  const engine::Vec2 screens[] = {{1280, 720}, {2340, 1080}, {2520, 1080}};
  int checked = 0;
  for (std::size_t index = 0; index < scenes.size(); ++index) {
    world.load_now(static_cast<int>(index));
    GameObject& ads = all_banners_up();
    std::vector<Widget> found = widgets(world, ads);
    checked += static_cast<int>(found.size());
    for (engine::Vec2 screen : screens) {
      world.screen_size = screen;
      for (int slot = 0; slot < adservice::HouseAdService::kSlots; ++slot) {
        GameObject* banner = ads.child("Banner" + std::to_string(slot));
        ASSERT_TRUE(banner && banner->active_in_hierarchy()) << "slot " << slot << " is not up";
        Rect b = engine::ui::screen_rect(*banner);
        for (const Widget& w : widgets(world, ads))
          EXPECT_FALSE(overlap(b, w.rect)) << scenes[index].name << " at " << screen.x << "x" << screen.y
                                           << ": banner slot " << slot << " covers " << w.path;
      }
    }
    world.screen_size = {1280, 720};
  }
  EXPECT_GT(checked, 0) << "the scenes have widgets to check";
}

}  // namespace
