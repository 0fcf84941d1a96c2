#include "autopilot/box_hunter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace autopilot::test {
namespace {

using engine::Vec3;

// A plain car on flat ground: it turns on a circle of `radius` at full lock whatever its speed,
// and the pedals speed it up or slow it down at fixed rates.
struct ToyCar {
  Vec3 position;
  Vec3 forward{1, 0, 0};
  float ms = 0;
  float radius = 5.5f;

  CarState state() const { return {position, forward, ms * 3.6f}; }
  void drive(const engine::DriveInput& in, float dt) {
    float accel = 5 * in.throttle - 9 * in.brake * (ms > 0 ? 1 : -1);
    if (in.handbrake) accel -= 6 * ms;
    ms += accel * dt;
    const float yaw = ms / radius * std::clamp(in.steer, -1.0f, 1.0f) * dt;
    const Vec3 right{forward.z, 0, -forward.x};
    forward = forward * std::cos(yaw) + right * std::sin(yaw);
    forward = forward * (1 / forward.length());
    position = position + forward * (ms * dt);
  }
};

struct Hunt {
  int taken = 0;
  int wrong = 0;
  float seconds = 0;
};

// Drives the toy car with the hunter until `want` boxes are taken or the time runs out; a box
// is touched within 1.3 m of its centre and goes.
Hunt hunt(ToyCar car, std::vector<Vec3> take, std::vector<Vec3> avoid, int want, float limit) {
  BoxHunter hunter;
  Hunt h;
  const float dt = 1.0f / 30;
  auto touch = [&](std::vector<Vec3>& boxes) {
    int n = 0;
    for (auto it = boxes.begin(); it != boxes.end();)
      if ((*it - car.position).length() < 1.3f) {
        it = boxes.erase(it);
        ++n;
      } else {
        ++it;
      }
    return n;
  };
  for (; h.seconds < limit && h.taken < want; h.seconds += dt) {
    car.drive(hunter.step(car.state(), take, avoid, dt), dt);
    h.taken += touch(take);
    h.wrong += touch(avoid);
  }
  return h;
}

TEST(BoxHunter, TakesABoxInsideItsTurningCircleInsteadOfCirclingIt) {
  // Four metres to the left of a car at speed: no full-lock turn reaches it.
  for (float side : {-4.0f, 4.0f}) {
    ToyCar car;
    car.ms = 7;
    const Hunt h = hunt(car, {{2, 0, side}}, {}, 1, 20);
    EXPECT_EQ(h.taken, 1) << "box at z = " << side;
    EXPECT_LT(h.seconds, 10) << "box at z = " << side;
  }
}

TEST(BoxHunter, GoesRoundABoxOfTheWrongColourInTheWay) {
  // The box to take sits straight ahead with a wrong one half way, and none else.
  ToyCar toy;
  toy.ms = 5;
  const Hunt h = hunt(toy, {{30, 0, 0}}, {{15, 0, 0}}, 1, 20);
  EXPECT_EQ(h.taken, 1);
  EXPECT_EQ(h.wrong, 0);
  // Walled in by wrong ones all round: no line at all, and the car stands.
  BoxHunter hunter;
  const CarState car{{0, 0, 0}, {1, 0, 0}, 20};
  // Walled in by wrong ones all round: no line at all, and the car stands.
  std::vector<Vec3> ring;
  for (int i = 0; i < 24; ++i)
    ring.push_back({6 * std::cos(i * 0.2618f), 0, 6 * std::sin(i * 0.2618f)});
  EXPECT_FALSE(hunter.plan(car, {{30, 0, 0}}, ring));
  const engine::DriveInput in = hunter.step(car, {{30, 0, 0}}, ring, 1.0f / 30);
  EXPECT_EQ(in.throttle, 0);
  EXPECT_TRUE(in.handbrake);
}

TEST(BoxHunter, ClearsTwoRowsOfPairsTakingOnlyItsColour) {
  // Two rows of pairs seven metres apart, the wanted colour swapping sides along each row, as a
  // destruction arena lays them out; the car starts at the first row's end.
  std::vector<Vec3> blue, red;
  auto pair = [&](float x, float z_blue, float z_red) {
    blue.push_back({x, 0, z_blue});
    red.push_back({x, 0, z_red});
  };
  for (float x : {-30.0f, -22.0f, -14.0f, -6.0f}) pair(x, 3.5f, -3.5f);
  for (float x : {10.0f, 18.0f, 26.0f}) pair(x, -3.5f, 3.5f);
  for (float x : {30.0f, 22.0f, 14.0f}) pair(x, 27.5f, 20.5f);
  for (float x : {-2.0f, -10.0f, -18.0f}) pair(x, 20.5f, 27.5f);
  ToyCar car;
  car.position = {-40, 0, 0};
  for (int colour = 0; colour < 2; ++colour) {
    const Hunt h = colour == 0 ? hunt(car, blue, red, 9, 90) : hunt(car, red, blue, 9, 90);
    EXPECT_EQ(h.taken, 9) << "colour " << colour;
    EXPECT_EQ(h.wrong, 0) << "colour " << colour;
  }
}

}  // namespace
}  // namespace autopilot::test
