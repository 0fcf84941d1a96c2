// The six cars of play as their prefabs build them: each a drivable car with its own sounds, and
// no two alike under the same foot on the pedal.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/components/audio.h"
#include "engine/scenefile/scene_file.h"
#include "game/world/car_sound.h"
#include "game/world/light_bar.h"
#include "roads/network_library.h"
#include "tests/vehicle/track_fixture.h"
#include "vehicle/ai_driver.h"

namespace {

class CarPrefabs : public vehicle::test::TrackWorld {};

TEST_F(CarPrefabs, TheSixCarsOfPlayDriveEachInItsOwnWay) {
  roads::set_content_dir(CITYDRIVE_SOURCE_DIR "/content");
  for (const char* clip : {"engine_loop", "tyre_squeal", "siren"}) engine::AudioClips::add(clip, {1.0, true});
  ground(600);
  engine::scenefile::SceneCache cache(CITYDRIVE_SOURCE_DIR "/content/scenes");
  const char* files[] = {"car0", "car1", "car2", "car3", "racer", "police"};
  std::vector<vehicle::Car*> cars;
  for (int i = 0; i < 6; ++i) {
    std::vector<std::string> errors;
    auto scene = cache.get(std::string("gameplay/cars/") + files[i] + ".yaml", errors);
    ASSERT_TRUE(scene) << files[i] << ": " << (errors.empty() ? "" : errors.front());
    auto roots = engine::scenefile::build(world, *scene);
    ASSERT_EQ(roots.size(), 1u) << files[i];
    engine::GameObject* car = roots.front();
    car->set_position({static_cast<float>(i) * 12 - 30, 0.05f, -250});
    // The opponent and the police drive themselves; here the pedal drives them all.
    if (auto* ai = car->get<vehicle::AiDriver>()) ai->set_enabled(false);
    ASSERT_TRUE(car->get<vehicle::Car>()) << files[i];
    EXPECT_TRUE(car->get<streets::CarSound>()) << files[i] << " has its sounds";
    cars.push_back(car->get<vehicle::Car>());
  }
  EXPECT_TRUE(cars[5]->object().get<streets::LightBar>()) << "the police car has its light bar";
  run(1);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(cars[i]->drivable()) << files[i];
  drive(1);
  run(4);
  std::vector<float> speeds;
  for (int i = 0; i < 6; ++i) {
    EXPECT_GT(cars[i]->speed(), 40) << files[i] << " pulls away";
    EXPECT_LT(std::abs(cars[i]->object().position().x - (static_cast<float>(i) * 12 - 30)), 1.5f) << files[i] << " runs straight";
    speeds.push_back(cars[i]->speed());
  }
  // Then full lock for a second and a half: how far each turns.
  auto yaw = [](const vehicle::Car* c) {
    engine::Vec3 f = c->object().forward();
    return std::atan2(f.x, f.z) * 57.3f;
  };
  std::vector<float> before;
  for (auto* c : cars) before.push_back(yaw(c));
  drive(1, 1);
  run(1.5);
  std::vector<float> turned;
  for (int i = 0; i < 6; ++i) turned.push_back(std::remainder(yaw(cars[i]) - before[i], 360.0f));
  drive(0);
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j)
      EXPECT_TRUE(std::abs(speeds[i] - speeds[j]) > 1 || std::abs(turned[i] - turned[j]) > 3)
          << files[i] << " and " << files[j] << " drive alike: " << speeds[i] << " / " << speeds[j] << " km/h, "
          << turned[i] << " / " << turned[j] << " degrees";
  engine::AudioClips::clear();
}

}  // namespace
