// Custom events and the small scene components.
#include <gtest/gtest.h>

#include "engine/components/audio.h"
#include "engine/components/ui.h"
#include "game/core/custom_events.h"
#include "game/core/small_components.h"
#include "game_world.h"

using Quorvel::Events::CustomEvents;

namespace {

class SceneComponents : public GameWorld {
 protected:
  // Shared with the listeners: the world (and its removal events) outlives this fixture's members.
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  // Must stay below log, because members are initialised in order of declaration and this
  // reference binds to the vector that log owns.
  std::vector<std::string>& fired = *log;
  void record(engine::EventList& list, const char* name) {
    // The lambda holds its own shared pointer, so a removal event fired while the world is torn
    // down still has a list to write to. The name is kept as a bare pointer, which suits the
    // string literals passed in.
    list.add_listener([log = log, name] { log->push_back(name); });
  }
  CustomEvents* events_on(engine::GameObject* o) {
    auto* e = o->add<CustomEvents>();
    record(e->CreatedEvent, "created");
    record(e->BeginEvent, "begin");
    record(e->ActivatedEvent, "activated");
    record(e->DeactivatedEvent, "deactivated");
    record(e->RemovedEvent, "removed");
    record(e->ZoneEnterEvent, "enter");
    record(e->ZoneExitEvent, "exit");
    record(e->EventAfterTime, "after");
    return e;
  }
};

TEST_F(SceneComponents, CustomEventsFollowTheLifecycle) {
  CustomEvents* e = nullptr;
  engine::GameObject* holder = nullptr;
  build([&](engine::World&) {
    holder = object("Holder");
    e = events_on(holder);
  });
  // Listeners are added after creation here, so creation is seen through the public step.
  fired.clear();
  frames(1);
  EXPECT_EQ(fired, (std::vector<std::string>{"begin"}));
  e->FireCreatedEvent();
  e->FireActivatedEvent();
  // Switching the holder off and on fires the matching pair of events but no second "begin". It
  // also cancels the pending delayed event, which does not start again with the reactivation.
  holder->set_active(false);
  holder->set_active(true);
  EXPECT_EQ(fired, (std::vector<std::string>{"begin", "created", "activated", "deactivated", "activated"}));
  fired.clear();
  advance(5.05);
  EXPECT_TRUE(fired.empty()) << "the deactivation ended the delay, and a start does not come twice";
  fired.clear();
  // Destroying an active object reports its deactivation first and its removal second. Both are in
  // the list after the next frame.
  world.destroy(holder);
  frames(1);
  EXPECT_EQ(fired, (std::vector<std::string>{"deactivated", "removed"}));
}

TEST_F(SceneComponents, EventAfterTimeFiresAfterItsDelay) {
  // The delay is set while the scene is being built, before the component begins and starts its
  // timer. The event is missing at 1.95 seconds and has come exactly once by 2.05.
  build([&](engine::World&) { events_on(object("Holder"))->DelayEventTime = 2; });
  advance(1.95);
  EXPECT_EQ(std::count(fired.begin(), fired.end(), "after"), 0);
  advance(0.1);
  EXPECT_EQ(std::count(fired.begin(), fired.end(), "after"), 1);
}

TEST_F(SceneComponents, SelfDeactivationAtThreeSecondsStopsTheEventAtFive) {
  engine::GameObject* holder = nullptr;
  build([&](engine::World&) {
    holder = object("Holder");
    auto* e = events_on(holder);
    // Two timers run from the same start. The one at 3 seconds deactivates the holder and thereby
    // ends the one at 5, so nothing has fired when the clock passes 6 seconds.
    e->DisableOrNot = true;
    e->TimeToDisable = 3;
    e->DelayEventTime = 5;
  });
  advance(2.95);
  EXPECT_TRUE(holder->active_self());
  advance(0.1);
  EXPECT_FALSE(holder->active_self());
  advance(3);
  EXPECT_EQ(std::count(fired.begin(), fired.end(), "after"), 0);
}

TEST_F(SceneComponents, TriggerEventsOnlyForTheTag) {
  CustomEvents* e = nullptr;
  engine::GameObject *player = nullptr, *other = nullptr;
  build([&](engine::World&) {
    e = events_on(object("Zone"));
    player = object("Player");
    player->set_tag("Player");
    other = object("Cop");
    other->set_tag("Police");
  });
  frames(1);
  fired.clear();
  // The trigger callbacks are called directly, so no colliders or movement are needed. No tag has
  // been set on the component yet, which means its default is "Player" and the object tagged
  // "Police" is ignored in both directions.
  e->on_trigger_enter(*other);
  e->on_trigger_leave(*other);
  EXPECT_TRUE(fired.empty());
  e->on_trigger_enter(*player);
  e->on_trigger_leave(*player);
  EXPECT_EQ(fired, (std::vector<std::string>{"enter", "exit"}));
  // The tag is compared at the time of the call, so a change on a running component takes effect
  // at once.
  e->TriggerTagToDetect = "Police";
  fired.clear();
  e->on_trigger_enter(*other);
  EXPECT_EQ(fired, (std::vector<std::string>{"enter"}));
}

TEST_F(SceneComponents, AutoTypeTextTypesFiveLettersInOneSecond) {
  engine::Text* label = nullptr;
  AutoTypeText* typer = nullptr;
  build([&](engine::World&) {
    engine::GameObject* o = object("Title");
    label = o->add<engine::Text>();
    label->text = "HELLO";
    typer = o->add<AutoTypeText>();
  });
  // The first letter is there as soon as the scene is built, without waiting for an interval. The
  // others follow at 0.2, 0.4, 0.6 and 0.8 seconds, and the loop looks at 0.1, 0.3 and so on,
  // where small timing errors cannot change the answer.
  EXPECT_EQ(label->text, "H");
  // Checked halfway between the letters: one more every 0.2 s.
  advance(0.1);
  const char* expected[] = {"H", "HE", "HEL", "HELL", "HELLO"};
  for (const char* text : expected) {
    EXPECT_EQ(label->text, text);
    advance(0.2);
  }
  EXPECT_EQ(label->text, "HELLO");
  EXPECT_EQ(typer->word, "HELLO");
  // Disabled: cleared; enabled again with an empty label: nothing to type.
  typer->set_enabled(false);
  EXPECT_EQ(label->text, "");
  // The text found in the label at the moment of enabling becomes the new word, so it has to be
  // set before set_enabled.
  label->text = "GO";
  typer->set_enabled(true);
  EXPECT_EQ(label->text, "G");
  // The second letter is due after 0.2 seconds here too. The pace is fixed per letter and is not
  // one second shared out over the word.
  advance(0.25);
  EXPECT_EQ(label->text, "GO");
}

TEST_F(SceneComponents, AutoTypeTextTypesNothingWhenMusicIsOffAndKeepsCharactersWhole) {
  engine::Text *off = nullptr, *accented = nullptr;
  build([&](engine::World&) {
    engine::GameObject* a = object("Off");
    off = a->add<engine::Text>();
    off->text = "SILENT";
    auto* t = a->add<AutoTypeText>();
    t->music = false;
    engine::GameObject* b = object("Accented");
    accented = b->add<engine::Text>();
    // Each accented letter takes two bytes in UTF-8, so this is five bytes but three characters.
    // Typing by bytes would show half a letter, which is not valid text, after the first step.
    accented->text = "\xC3\xA9t\xC3\xA9";  // "été"
    b->add<AutoTypeText>();
  });
  EXPECT_EQ(accented->text, "\xC3\xA9");
  advance(0.25);
  EXPECT_EQ(accented->text, "\xC3\xA9t");
  advance(1);
  EXPECT_EQ(off->text, "");
  EXPECT_EQ(accented->text, "\xC3\xA9t\xC3\xA9");
}

// Counts the voices a device would be asked to start.
class CountingOutput : public engine::AudioOutput {
 public:
  int started = 0;
  void voice_started(const engine::AudioSource&, const engine::Voice&) override { ++started; }
  void voice_stopped(std::uint64_t) override {}
  void voice_gain(std::uint64_t, float) override {}
};

TEST_F(SceneComponents, AutoTypeTextClicksOnlyWhileMusicReadsZero) {
  engine::AudioClips::add("click_test", {0.05, false});
  CountingOutput output;
  engine::set_audio_output(world, &output);
  // "Music" is a float; read as an integer 0.4 is 0 and clicks, 1.0 does not.
  const std::pair<float, int> cases[] = {{0.0f, 3}, {0.4f, 3}, {1.0f, 0}};
  for (auto [music, clicks] : cases) {
    prefs->set_float("Music", music);
    // The counter is reset before the build because the first letter is typed while the scene is
    // being set up, and its click belongs to this case. Three letters give three clicks.
    output.started = 0;
    build([&](engine::World&) {
      engine::GameObject* o = object("Title");
      o->add<engine::Text>()->text = "ABC";
      o->add<engine::AudioSource>();
      o->add<AutoTypeText>()->sound = "click_test";
    });
    advance(1);
    EXPECT_EQ(output.started, clicks) << music;
  }
  // The output is a local variable, while the world belongs to the fixture and lives on, so it is
  // detached before the function returns.
  engine::set_audio_output(world, nullptr);
}

TEST_F(SceneComponents, PersistMarkersKeepTheirObjectsAcrossLoads) {
  world.set_build_order({{"A", "", [](engine::World& w) {
                            w.create_object("Keeper")->add<PersistAcrossScenes>();
                            w.create_object("Plugins")->add<PluginManager>();
                            w.create_object("Plain");
                          }}});
  // The same scene is loaded three times, and each load creates all three objects again. Marked
  // ones survive and are not merged with their newer namesakes, so three of each remain. The plain
  // one goes with its scene, which leaves the one from the last load.
  for (int i = 0; i < 3; ++i) {
    world.load_now(0);
    frames(1);
  }
  int keepers = 0, plugins = 0, plain = 0;
  for (auto* r : world.roots()) {
    keepers += r->name() == "Keeper";
    plugins += r->name() == "Plugins";
    plain += r->name() == "Plain";
  }
  EXPECT_EQ(keepers, 3);
  EXPECT_EQ(plugins, 3);
  EXPECT_EQ(plain, 1);
}

TEST_F(SceneComponents, AutoSwitchingOfThePlayerInputIsTurnedOff) {
  ControlSchemePicker* input = nullptr;
  build([&](engine::World&) {
    input = object("Input")->add<ControlSchemePicker>();
    object("Switch")->add<MobileDisableAutoSwitchControls>()->playerInput = input;
  });
  // The component turns switching off when it starts, on the first frame, not when it is added. A
  // device used before that still changes the scheme; one used afterwards leaves "Keyboard" in
  // place.
  input->DeviceUsed("Keyboard");
  EXPECT_EQ(input->current_scheme, "Keyboard") << "switching still on before the scene starts";
  frames(1);
  EXPECT_FALSE(input->auto_switch_schemes);
  input->DeviceUsed("Gamepad");
  EXPECT_EQ(input->current_scheme, "Keyboard");
}

}  // namespace
