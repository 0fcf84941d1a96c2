// The windowed session's input: the mouse is finger 0 in drawable pixels, held buttons read as
// pressed, text typed goes to the focused field, driving keys become driving input, and a frame
// it draws shows the world's UI where the layout puts it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/components/camera.h"
#include "engine/components/input_sources.h"
#include "engine/components/key_bindings.h"
#include "engine/components/render_data.h"
#include "engine/components/ui.h"
#include "engine/components/ui_input.h"
#include "engine/core/graphics_settings.h"
#include "engine/window/session.h"
#include "tests/window/gl_fixture.h"

using namespace engine;

namespace test_window {
namespace {

// Each test gets its own platform, world and session, built around the window the base fixture
// opens. Tests feed hand-made SDL events straight to handle_event(), then check what reached the
// world's components, its input sources, the process-wide settings or the pixels read back. Key
// state becomes driving input only in pump_events(), so the tests pump between sending keys and
// reading drive_input().
class SessionTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip raised in the base's SetUp returns only from that function; without this check the
    // lines below would still run and dereference window_.
    if (IsSkipped()) return;
    platform_ = std::make_unique<window::WindowPlatform>();
    world_ = std::make_unique<World>();
    world_->set_platform(platform_.get());
    session_ = std::make_unique<window::Session>(*window_, *platform_, *world_);
    std::string error;
    // On failure this leaves SetUp before build_ui(). GoogleTest then doesn't run the test body,
    // so the null widget pointers are never used, but TearDown still runs.
    ASSERT_TRUE(session_->init(false, &error)) << error;
    build_ui();
  }
  void TearDown() override {
    // Reverse order of creation: the session was given references to the other two, and the world
    // holds a plain pointer to the platform. After a skipped SetUp all three are null and the
    // resets do nothing.
    session_.reset();
    world_.reset();
    platform_.reset();
  }

  // A canvas with a red button at the top-left quarter and an input field below it.
  void build_ui() {
    GameObject* canvas = world_->create_object("Canvas");
    canvas->add<Canvas>();
    button_obj_ = world_->create_object("Button", canvas);
    auto* rt = button_obj_->add<RectTransform>();
    // With anchors and pivot all at zero, anchored_position is the offset of the top-left corner.
    // The button so covers x 100 to 300 and y 100 to 200, with its centre at (200, 150); tests
    // rely on these numbers.
    rt->anchor_min = rt->anchor_max = {0, 0, 0};
    rt->pivot = {0, 0, 0};
    rt->anchored_position = {100, 100, 0};
    rt->size = {200, 100, 0};
    auto* img = button_obj_->add<Image>();
    img->color = {1, 0, 0, 1};
    button_ = button_obj_->add<Button>();
    // The listener captures the fixture, which is fine because TearDown destroys the world before
    // the fixture itself goes.
    button_->onClick.add_listener([this] { ++clicks_; });

    GameObject* field_obj = world_->create_object("Field", canvas);
    auto* frt = field_obj->add<RectTransform>();
    frt->anchor_min = frt->anchor_max = {0, 0, 0};
    frt->pivot = {0, 0, 0};
    // The field covers x 100 to 400 and y 300 to 360, clear of the button, so the tests' click at
    // (150, 320) lands on it alone.
    frt->anchored_position = {100, 300, 0};
    frt->size = {300, 60, 0};
    field_obj->add<Image>()->color = {1, 1, 1, 1};
    GameObject* text_obj = world_->create_object("Text", field_obj);
    text_ = text_obj->add<Text>();
    field_ = field_obj->add<InputField>();
    field_->text_component = text_;
  }

  // SDL mouse coordinates are window points; the layout works in drawable pixels.
  SDL_Event mouse(Uint32 type, float px, float py) {
    SDL_Event e{};
    e.type = type;
    // With a scale of 2, drawable pixel 400 becomes point 200. The cast drops fractions, so a
    // position can come out up to one point short; aim well inside a widget rather than at its
    // edge.
    float k = window_->pixel_scale();
    // SDL keeps motion and button coordinates in different members of the event union, so the
    // member filled in has to match the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<int>(px / k);
      e.motion.y = static_cast<int>(py / k);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(px / k);
      e.button.y = static_cast<int>(py / k);
    }
    return e;
  }
  SDL_Event key(Uint32 type, SDL_Scancode code, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    // Both the physical key and the layout's symbol are filled in, so the tests hold whichever of
    // the two the session looks at. Modifiers are left for the caller to add.
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    return e;
  }

  std::unique_ptr<window::WindowPlatform> platform_;
  std::unique_ptr<World> world_;
  std::unique_ptr<window::Session> session_;
  // Borrowed from the world: the fixture never deletes these, and they must not be used once
  // world_ has been reset.
  GameObject* button_obj_ = nullptr;
  Button* button_ = nullptr;
  InputField* field_ = nullptr;
  Text* text_ = nullptr;
  int clicks_ = 0;
};

TEST_F(SessionTest, MouseHoldsAndClicksButtonsLikeAFinger) {
  float k = ui::ui_scale(*world_);
  // Layout units times ui_scale() give drawable pixels. The centre is the corner plus half the
  // size: 100 + 200 / 2 across and 100 + 100 / 2 down.
  float cx = (100 + 100) * k, cy = (100 + 50) * k;
  session_->handle_event(mouse(SDL_MOUSEBUTTONDOWN, cx, cy));
  EXPECT_TRUE(button_->pressed());
  EXPECT_EQ(clicks_, 0);
  // A small drag that stays on the button still counts as a click, and the click comes with the
  // release, not with the press.
  session_->handle_event(mouse(SDL_MOUSEMOTION, cx + 5, cy));
  session_->handle_event(mouse(SDL_MOUSEBUTTONUP, cx + 5, cy));
  EXPECT_FALSE(button_->pressed());
  EXPECT_EQ(clicks_, 1);

  // Lifting elsewhere lets go without a click.
  session_->handle_event(mouse(SDL_MOUSEBUTTONDOWN, cx, cy));
  // No motion event comes first, so the release's own position has to decide that this is no
  // click.
  session_->handle_event(mouse(SDL_MOUSEBUTTONUP, 5, 5));
  EXPECT_FALSE(button_->pressed());
  EXPECT_EQ(clicks_, 1);
}

TEST_F(SessionTest, HoverGivesThePointersPlaceForTiltOnADesktop) {
  EXPECT_FALSE(input_sources(*world_).pointer_x.has_value());
  float w = world_->screen_size.x;
  // pointer_x is a fraction of the screen's width, so a quarter of the way across reads as 0.25;
  // the tolerance covers the rounding to whole points in mouse(). The height of 10 keeps the
  // pointer above the button.
  session_->handle_event(mouse(SDL_MOUSEMOTION, w * 0.25f, 10));
  ASSERT_TRUE(input_sources(*world_).pointer_x.has_value());
  EXPECT_NEAR(*input_sources(*world_).pointer_x, 0.25f, 0.01f);
  EXPECT_FALSE(button_->pressed()) << "hovering presses nothing";
}

TEST_F(SessionTest, TouchFingersAreIndependentOfTheMouse) {
  float k = ui::ui_scale(*world_);
  SDL_Event down{};
  down.type = SDL_FINGERDOWN;
  down.tfinger.fingerId = 77;
  // SDL gives touch positions as fractions of the window from 0 to 1, so the drawable pixel is
  // divided by the drawable size: pixel 200 in a window 1000 wide is 0.2.
  down.tfinger.x = (100 + 100) * k / static_cast<float>(window_->pixel_width());
  down.tfinger.y = (100 + 50) * k / static_cast<float>(window_->pixel_height());
  session_->handle_event(down);
  EXPECT_TRUE(button_->pressed());
  // The mouse going down and up elsewhere does not lift the finger.
  session_->handle_event(mouse(SDL_MOUSEBUTTONDOWN, 5, 5));
  session_->handle_event(mouse(SDL_MOUSEBUTTONUP, 5, 5));
  EXPECT_TRUE(button_->pressed());
  // Copying the press keeps the finger's id and place, so the release matches the held finger and
  // lands on the button. The mouse's press and release at (5, 5) hit nothing, which leaves this as
  // the one click.
  SDL_Event up = down;
  up.type = SDL_FINGERUP;
  session_->handle_event(up);
  EXPECT_FALSE(button_->pressed());
  EXPECT_EQ(clicks_, 1);
}

TEST_F(SessionTest, TypedTextGoesToTheFocusedFieldAndKeysEditIt) {
  float k = ui::ui_scale(*world_);
  session_->handle_event(mouse(SDL_MOUSEBUTTONDOWN, 150 * k, 320 * k));
  session_->handle_event(mouse(SDL_MOUSEBUTTONUP, 150 * k, 320 * k));
  ASSERT_TRUE(field_->focused());
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  // The last letter takes two bytes in UTF-8, so the backspace below must remove a whole
  // character; removing one byte would leave a broken sequence instead of "Zo".
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "Zoë");
  session_->handle_event(t);
  EXPECT_EQ(field_->text(), "Zoë");
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
  EXPECT_EQ(field_->text(), "Zo");
  // Driving keys type, they do not drive, while a field is being edited.
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w));
  // Pumping gives the held W its chance to reach the throttle; without it the zero below would
  // prove nothing.
  session_->pump_events();
  EXPECT_EQ(session_->drive_input().throttle, 0);
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN));
  EXPECT_FALSE(field_->focused());
}

TEST_F(SessionTest, DrivingKeysBecomeDrivingInput) {
  std::vector<DriveInput> heard;
  session_->on_drive = [&](const DriveInput& in) { heard.push_back(in); };
  // One key from the arrows and one from the letters, so both sets of default bindings are
  // exercised together.
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP));
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a));
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE));
  // Three keys went down before this single pump, so the listener hears one report holding all
  // three changes, not one for each key.
  session_->pump_events();
  DriveInput in = session_->drive_input();
  EXPECT_EQ(in.throttle, 1);
  EXPECT_EQ(in.steer, -1);
  EXPECT_TRUE(in.handbrake);
  ASSERT_EQ(heard.size(), 1u) << "one change, one report";
  // The vehicle controller reads it from the world's input sources, as the keys-and-pad part.
  const DriveInput& seen = input_sources(*world_).drive(InputSources::keys_and_pad);
  EXPECT_EQ(seen.throttle, 1);
  EXPECT_EQ(seen.steer, -1);
  EXPECT_TRUE(seen.handbrake);
  EXPECT_EQ(input_sources(*world_).drive(InputSources::console), DriveInput{}) << "the console's own source is left alone";
  // On foot the same keys walk: W forward, A to the left.
  EXPECT_EQ(input_sources(*world_).combined_walk().move.y, 1);
  EXPECT_EQ(input_sources(*world_).combined_walk().move.x, -1);
  session_->handle_event(key(SDL_KEYUP, SDL_SCANCODE_UP, SDLK_UP));
  session_->handle_event(key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a));
  session_->handle_event(key(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE));
  session_->pump_events();
  EXPECT_EQ(session_->drive_input(), DriveInput{});
  // The second report is the return to neutral: the three releases are again gathered into one by
  // the pump.
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(input_sources(*world_).drive(InputSources::keys_and_pad), DriveInput{});
}

TEST_F(SessionTest, ARebindingTakesTheNextKeyAndTheBoundKeyDrives) {
  // The bindings are shared by the whole process, so they are put back at the end or later tests
  // would accelerate with J. The checks here are all EXPECTs, which carry on after a failure, so
  // the restoring line is still reached.
  engine::KeyBindings saved = engine::key_bindings();
  engine::binding_capture().listen();
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_J, SDLK_j));
  session_->pump_events();
  EXPECT_FALSE(engine::binding_capture().listening);
  EXPECT_EQ(engine::binding_capture().key, "J");
  EXPECT_EQ(session_->drive_input(), DriveInput{}) << "the key pressed for the screen does not drive";
  session_->handle_event(key(SDL_KEYUP, SDL_SCANCODE_J, SDLK_j));
  // Escape cancels and clicks no Back button.
  engine::binding_capture().listen();
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
  EXPECT_FALSE(engine::binding_capture().listening);
  EXPECT_EQ(engine::binding_capture().key, "");
  session_->handle_event(key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
  // The capture is process-wide too; this clears it so no captured key or listening state is left
  // behind.
  engine::binding_capture() = {};

  engine::key_bindings().bind_key(engine::DriveAction::accelerate, "J");
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w));
  session_->pump_events();
  EXPECT_EQ(session_->drive_input().throttle, 0) << "W no longer accelerates";
  // W is still held here, so a throttle of 1 comes from J alone.
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_J, SDLK_j));
  session_->pump_events();
  EXPECT_EQ(session_->drive_input().throttle, 1);
  session_->handle_event(key(SDL_KEYUP, SDL_SCANCODE_J, SDLK_j));
  session_->handle_event(key(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w));
  session_->pump_events();
  EXPECT_EQ(session_->drive_input(), DriveInput{});
  engine::key_bindings() = saved;
}

TEST_F(SessionTest, EscapeClicksTheBackButtonUnlessAFieldIsEdited) {
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
  EXPECT_EQ(clicks_, 0) << "an untagged button is not a back button";
  button_obj_->set_tag("Back");
  world_->frame(1.0 / 60);
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
  EXPECT_EQ(clicks_, 1);
  // While typing, Esc ends the editing and goes no further back.
  float k = ui::ui_scale(*world_);
  session_->handle_event(mouse(SDL_MOUSEBUTTONDOWN, 150 * k, 320 * k));
  session_->handle_event(mouse(SDL_MOUSEBUTTONUP, 150 * k, 320 * k));
  ASSERT_TRUE(field_->focused());
  // The field being edited takes Escape before the back button does, so the count stays at 1
  // although a tagged, pressable button is there.
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
  EXPECT_FALSE(field_->focused());
  EXPECT_EQ(clicks_, 1);
  // A gamepad's B button goes back too.
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_B;
  session_->handle_event(pad);
  EXPECT_EQ(clicks_, 2);
  // A back button that cannot be pressed is not clicked.
  button_->interactable = false;
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
  EXPECT_EQ(clicks_, 2);
}

TEST_F(SessionTest, FocusLossLetsGoOfHeldButtonsAndTellsTheWorld) {
  float k = ui::ui_scale(*world_);
  session_->handle_event(mouse(SDL_MOUSEBUTTONDOWN, 200 * k, 150 * k));
  ASSERT_TRUE(button_->pressed());
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  session_->handle_event(e);
  EXPECT_FALSE(button_->pressed());
  EXPECT_FALSE(platform_->has_focus());
  // The release falls inside the button, yet the loss of focus already let go of the press, so
  // there is nothing left to turn into a click.
  session_->handle_event(mouse(SDL_MOUSEBUTTONUP, 200 * k, 150 * k));
  EXPECT_EQ(clicks_, 0);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  session_->handle_event(e);
  EXPECT_TRUE(platform_->has_focus());
}

TEST_F(SessionTest, F11AndAltEnterToggleFullscreenF3TheOverlay) {
  // The keys change the fullscreen setting with the window and tell its listener, which the
  // game uses to store it; a frame drawn afterwards keeps the window as the key left it.
  std::vector<bool> heard;
  // The listener is process-wide and captures a local by reference, so it has to be cleared before
  // the test returns.
  fullscreen_listener() = [&](bool on) { heard.push_back(on); };
  bool was = window_->fullscreen();
  // render() brings the window in line with this setting, so the two must agree at the start.
  graphics_settings().fullscreen = was;
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11));
  EXPECT_NE(window_->fullscreen(), was);
  EXPECT_EQ(graphics_settings().fullscreen, window_->fullscreen());
  // Had F11 changed only the window, this render would apply the old setting and switch it back.
  session_->render();
  EXPECT_NE(window_->fullscreen(), was);
  SDL_Event alt_enter = key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
  alt_enter.key.keysym.mod = KMOD_LALT;
  session_->handle_event(alt_enter);
  EXPECT_EQ(window_->fullscreen(), was);
  EXPECT_EQ(graphics_settings().fullscreen, was);
  // Starting windowed, this is true for F11 and then false for Alt+Enter.
  EXPECT_EQ(heard, (std::vector<bool>{!was, was}));
  // The settings' own change moves the window but is not heard back as the window's.
  graphics_settings().fullscreen = !was;
  session_->render();
  EXPECT_NE(window_->fullscreen(), was);
  EXPECT_EQ(heard.size(), 2u);
  // Puts both the setting and, through render(), the window back as they were before the test.
  graphics_settings().fullscreen = was;
  session_->render();
  fullscreen_listener() = nullptr;
  EXPECT_FALSE(session_->overlay());
  session_->handle_event(key(SDL_KEYDOWN, SDL_SCANCODE_F3, SDLK_F3));
  EXPECT_TRUE(session_->overlay());
}

TEST_F(SessionTest, TheCloseButtonQuitsTheGame) {
  bool handler_ran = false;
  world_->set_quit_handler([&] { handler_ran = true; });
  SDL_Event e{};
  e.type = SDL_QUIT;
  // The handler runs within this call: no frame or pump comes between the event and the checks.
  session_->handle_event(e);
  EXPECT_TRUE(world_->quitting());
  EXPECT_TRUE(handler_ran) << "the front end's quit handler (which commits the store) ran";
  EXPECT_TRUE(platform_->quit_requested());
}

TEST_F(SessionTest, DrawnFrameShowsTheButtonWhereItsLaidOutAndItsPressedTint) {
  world_->frame(1.0 / 60);
  session_->draw_frame();
  Frame f = read_frame();
  float k = ui::ui_scale(*world_);
  const std::uint8_t* p = f.at(static_cast<int>(200 * k), static_cast<int>(150 * k));
  // The image is pure red, so 255, 0, 0 is expected, with a margin of about 15 in each channel.
  EXPECT_GT(p[0], 240);
  EXPECT_LT(p[1], 15);
  // Ten units left of the button's edge at 100 and on the same row, so a button drawn too far left
  // would show here.
  const std::uint8_t* outside = f.at(static_cast<int>(90 * k), static_cast<int>(150 * k));
  EXPECT_LT(outside[0], 100) << "no red left of the button";

  session_->handle_event(mouse(SDL_MOUSEBUTTONDOWN, 200 * k, 150 * k));
  session_->draw_frame();
  Frame held = read_frame();
  const std::uint8_t* q = held.at(static_cast<int>(200 * k), static_cast<int>(150 * k));
  // The tint multiplies the image's colour, and its red is 1, so the pixel is the tint itself: a
  // pressed red of 0.8 would give 204, give or take 4.
  EXPECT_NEAR(q[0], static_cast<int>(255 * button_->pressed_color.r), 4) << "held: the pressed tint";
  button_->interactable = false;
  session_->handle_event(mouse(SDL_MOUSEBUTTONUP, 5, 5));
  session_->draw_frame();
  Frame off = read_frame();
  const std::uint8_t* d = off.at(static_cast<int>(200 * k), static_cast<int>(150 * k));
  EXPECT_LT(d[0], q[0]) << "not interactable: dimmer still (its tint is translucent over black)";
}

// A dark wall 200 m ahead: past a 130 m draw distance the fog hides it; at 360 m it shows through
// the haze, also when the shorter distance was drawn first (its thicker fog must not stay).
TEST_F(SessionTest, ALongerDrawDistanceThinsTheFogAgain) {
  // The settings outlive the test, so the whole set is copied here and put back before the checks.
  const GraphicsSettings was = graphics_settings();
  GameObject* eye = world_->create_object("Eye");
  eye->add<Camera>()->clear_color = {0.7f, 0.8f, 0.9f, 1};
  eye->set_position({0, 2, 0});
  GameObject* wall = world_->create_object("Wall");
  wall->add<MeshRenderer>()->color = {0.05f, 0.05f, 0.05f, 1};
  wall->set_position({0, 2, 200});
  // At 400 units wide and high the wall covers the middle of the picture, where the pixel is read.
  wall->local().scale = {400, 400, 1};
  graphics_settings().render_scale = 1;
  auto centre_red = [&](float draw_distance) {
    graphics_settings().draw_distance = draw_distance;
    world_->frame(1.0 / 60);
    session_->draw_frame();
    Frame f = read_frame();
    return static_cast<int>(f.at(f.width / 2, f.height / 2)[0]);
  };
  // Declarators in one declaration are initialised from left to right, so the frames are drawn at
  // 130, 360 and 130 m. That order is the test: the long distance must follow a short one.
  const int hidden = centre_red(130), seen = centre_red(360), hidden_again = centre_red(130);
  graphics_settings() = was;
  // The fog is paler than the wall, so a hidden wall reads brighter: if the hidden red is 180, the
  // seen one must be under 140.
  EXPECT_LT(seen, hidden - 40) << "the wall shows through the haze at 360 m";
  // Going back to 130 m must thicken the fog again, to within 3 levels of the first frame.
  EXPECT_NEAR(hidden_again, hidden, 3);
}

}  // namespace
}  // namespace test_window
