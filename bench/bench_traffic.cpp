// Traffic and pedestrians in the city, headless: one frame (1/60 s) of a world with the city's
// road network, 2,000 props standing in for the city's objects (a mesh and a box each, inside the
// blocks), the player's car driving the race route at 70 km/h and, with the argument 1, the
// traffic (12 AI cars with their sounds) and the pedestrians (24 figures) round it; with 0, the
// player's car alone, so the difference is what traffic and pedestrians cost. Target: the whole
// frame at most 2 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/bodies/rigidbody.h"
#include "engine/components/camera.h"
#include "engine/components/render_data.h"
#include "engine/window/audio_device.h"
#include "engine/core/world.h"
#include "game/world/pedestrians.h"
#include "game/world/traffic.h"
#include "roads/network_library.h"
#include "vehicle/ai_driver.h"
#include "vehicle/car.h"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr double frame_s = 1.0 / 60.0;

struct Streets {
  engine::World world;
  streets::Traffic* traffic = nullptr;
  streets::Pedestrians* people = nullptr;
  GameObject* player = nullptr;
  GameObject* eye = nullptr;

  explicit Streets(bool with_traffic) {
    roads::set_content_dir(std::filesystem::path(__FILE__).parent_path().parent_path() / "content");
    GameObject* ground = world.create_object("Ground");
    ground->local().position = {325, -0.5f, 200};
    ground->add<engine::BoxCollider>()->size = {1600, 1, 1600};
    // Props on a 12 m grid inside the blocks (avenues every 130 m, streets every 120 m).
    int props = 0;
    for (int i = 0; i < 5 && props < 2000; ++i)
      for (int j = 0; j < 4 && props < 2000; ++j)
        for (int a = 0; a < 10; ++a)
          for (int b = 0; b < 10 && props < 2000; ++b, ++props) {
            GameObject* p = world.create_object("Prop");
            p->local().position = {130.0f * static_cast<float>(i) + 15 + 10.5f * static_cast<float>(a), 1,
                                   120.0f * static_cast<float>(j) + 15 + 9.5f * static_cast<float>(b)};
            p->add<engine::BoxCollider>()->size = {2, 2, 2};
            p->add<engine::MeshRenderer>()->mesh = "box.2x2x2";
          }
    auto net = roads::network("city");
    roads::Route lap = net->route_through(*net->named_route("race"));
    player = world.create_object("Player");
    player->local().position = lap.point_at(0) + Vec3{0, 0.05f, 0};
    player->local().rotation = engine::look_rotation((lap.point_at(5) - lap.point_at(0)).normalized());
    auto* rb = player->add<engine::Rigidbody>();
    rb->mass = 1250;
    rb->drag = 0.01f;
    auto* box = player->add<engine::BoxCollider>();
    box->center = {0, 0.85f, 0};
    box->size = {1.8f, 0.8f, 4.2f};
    player->add<vehicle::Car>();
    auto* ai = player->add<vehicle::AiDriver>();
    ai->network = "city";
    ai->road_route = "race";
    ai->target_speed = 70;
    eye = world.create_object("Eye");
    eye->add<engine::Camera>();
    if (with_traffic) {
      traffic = world.create_object("Traffic")->add<streets::Traffic>();
      traffic->focus = player;
      people = world.create_object("Pedestrians")->add<streets::Pedestrians>();
      people->focus = player;
    }
  }
  void frame() {
    eye->set_pose(player->position() - player->forward() * 8 + Vec3{0, 2, 0}, player->rotation());
    world.frame(frame_s);
  }
};

void TrafficFrame(benchmark::State& state) {
  engine::window::register_generated_clips();  // the cars' sounds play, silently, as headless runs do
  Streets s(state.range(0) != 0);
  for (int i = 0; i < 600; ++i) s.frame();  // ten seconds: the budget fills
  for (auto _ : state) s.frame();  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
  state.counters["cars"] = s.traffic ? s.traffic->driving() : 0;
  state.counters["people"] = s.people ? s.people->walking() : 0;
  state.counters["objects"] = static_cast<double>(s.world.object_count());
}
BENCHMARK(TrafficFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
