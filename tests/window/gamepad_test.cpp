// A gamepad drives a car through SDL's own input path: a virtual pad attached to SDL arrives as a
// device event, the session opens it, and its triggers, stick and buttons, read through the key
// bindings, become the car's throttle, steering and brake.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/bodies/rigidbody.h"
#include "engine/components/input_sources.h"
#include "engine/components/key_bindings.h"
#include "engine/window/session.h"
#include "tests/window/gl_fixture.h"
#include "vehicle/car.h"

using namespace engine;

namespace test_window {
namespace {

constexpr Sint16 kFull = SDL_JOYSTICK_AXIS_MAX, kReleased = SDL_JOYSTICK_AXIS_MIN;

class GamepadTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    platform_ = std::make_unique<window::WindowPlatform>();
    world_.set_platform(platform_.get());
    session_ = std::make_unique<window::Session>(*window_, *platform_, world_);
    std::string error;
    ASSERT_TRUE(session_->init(false, &error)) << error;
    key_bindings() = KeyBindings::defaults();

    GameObject* ground = world_.create_object("Ground");
    ground->local().position = {0, -0.5f, 0};
    ground->add<BoxCollider>()->size = {1000, 1, 1000};
    GameObject* c = world_.create_object("Car");
    c->set_tag("Player");
    c->local().position = {0, 0.05f, 0};
    auto* rb = c->add<Rigidbody>();
    rb->mass = 1200;
    rb->drag = 0.01f;
    auto* box = c->add<BoxCollider>();
    box->center = {0, 0.85f, 0};
    box->size = {1.8f, 0.8f, 4.2f};
    car_ = c->add<vehicle::Car>();

    // The test's window is hidden and never has focus; SDL drops pad input then unless told not to.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    virtual_index_ = index;
    pad_ = SDL_JoystickOpen(index);
    ASSERT_NE(pad_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (pad_) SDL_JoystickClose(pad_);
    if (virtual_index_ >= 0) SDL_JoystickDetachVirtual(virtual_index_);
    session_.reset();
    platform_.reset();
    key_bindings() = KeyBindings::defaults();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
  }

  void axis(SDL_GameControllerAxis a, Sint16 v) { ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad_, a, v), 0) << SDL_GetError(); }
  void button(SDL_GameControllerButton b, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(pad_, b, down ? 1 : 0), 0) << SDL_GetError();
  }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) world_.frame(1.0 / 60);
  }
  float yaw_deg() const {
    const Vec3 f = car_->object().forward();
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
  }

  World world_;
  std::unique_ptr<window::WindowPlatform> platform_;
  std::unique_ptr<window::Session> session_;
  vehicle::Car* car_ = nullptr;
  SDL_Joystick* pad_ = nullptr;
  int virtual_index_ = -1;
};

TEST_F(GamepadTest, TriggersStickAndABoundButtonDriveTheCar) {
  axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kReleased);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kReleased);
  run(0.5);
  ASSERT_EQ(platform_->gamepads().size(), 1u) << "the session opened the pad from its device event";
  EXPECT_EQ(input_sources(world_).combined_drive(), DriveInput{}) << "a pad at rest drives nothing";
  EXPECT_LT(car_->speed(), 1);

  // The right trigger is the gas.
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull);
  run(3);
  EXPECT_FLOAT_EQ(input_sources(world_).combined_drive().throttle, 1);
  const float straight = car_->speed();
  EXPECT_GT(straight, 30) << "km/h after three seconds on the gas";
  EXPECT_NEAR(yaw_deg(), 0, 2) << "the stick at rest keeps the car straight";

  // The stick full left turns it one way, full right the other.
  axis(SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MIN);
  run(1);
  EXPECT_LT(input_sources(world_).combined_drive().steer, -0.9f);
  const float left_turn = yaw_deg();
  EXPECT_GT(std::fabs(left_turn), 10);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  run(0.5);
  const float before_right = yaw_deg();
  axis(SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX);
  run(1);
  EXPECT_GT(input_sources(world_).combined_drive().steer, 0.9f);
  EXPECT_LT((yaw_deg() - before_right) * left_turn, 0) << "right turns against left";
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);

  // The left trigger brakes it: in a second it sheds far more speed than rolling on would.
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kReleased);
  run(0.5);
  const float rolling = car_->speed();
  run(1);
  const float rolled_off = rolling - car_->speed();
  axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull);
  const float braking = car_->speed();
  run(1);
  EXPECT_GT(input_sources(world_).combined_drive().brake, 0.9f);
  EXPECT_GT(braking - car_->speed(), 3 * rolled_off + 10) << "from " << braking << " km/h, rolling lost " << rolled_off;
  // Held at a standstill the brake backs up: let go as the car stops.
  for (int i = 0; i < 300 && car_->speed() > 1; ++i) world_.frame(1.0 / 60);
  EXPECT_LT(car_->speed(), 1);
  axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kReleased);
  run(0.5);

  // Accelerate rebound onto the A button: A is the gas now, the right trigger no longer.
  key_bindings().bind_pad(DriveAction::accelerate, "a");
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull);
  run(1);
  EXPECT_FLOAT_EQ(input_sources(world_).combined_drive().throttle, 0);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kReleased);
  const float resting = car_->speed();
  button(SDL_CONTROLLER_BUTTON_A, true);
  run(2);
  EXPECT_FLOAT_EQ(input_sources(world_).combined_drive().throttle, 1);
  EXPECT_GT(car_->speed(), resting + 15);
  button(SDL_CONTROLLER_BUTTON_A, false);
  run(0.2);
  EXPECT_FLOAT_EQ(input_sources(world_).combined_drive().throttle, 0);
}

TEST_F(GamepadTest, APadUnpluggedLetsGoOfWhatItHeld) {
  axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kReleased);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull);
  run(0.5);
  ASSERT_EQ(platform_->gamepads().size(), 1u);
  EXPECT_FLOAT_EQ(input_sources(world_).combined_drive().throttle, 1);
  SDL_JoystickClose(pad_);
  pad_ = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(virtual_index_), 0) << SDL_GetError();
  virtual_index_ = -1;
  run(0.5);
  EXPECT_TRUE(platform_->gamepads().empty());
  EXPECT_FLOAT_EQ(input_sources(world_).combined_drive().throttle, 0);
}

}  // namespace
}  // namespace test_window
