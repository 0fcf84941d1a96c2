/*
 * Exercises the star rating panel: which stars light, when the thanks object and its sound appear,
 * and when the rating page opens. A scene is built with open() or by hand, a star is tapped, and
 * the world clock is moved to just before and just after a timer ends. Effects are read from the
 * glow objects, the world's master volume, the addresses collected by the platform and the voices
 * counted by the output. A frame must run between building and tapping, because the handler
 * gathers its glows when it starts.
 */
#include "game/frontend/rate_us_handler.h"

#include <gtest/gtest.h>

#include "game_world.h"

using Quorvel::Advertisement::ButtonMagicNumbers;
using Quorvel::Advertisement::RateUsHandler;

namespace {

// Counts the voices a device would be asked to start.
class CountingOutput : public engine::AudioOutput {
 public:
  int started = 0;
  void voice_started(const engine::AudioSource&, const engine::Voice&) override { ++started; }
  void voice_stopped(std::uint64_t) override {}
  void voice_gain(std::uint64_t, float) override {}
};

class RateUs : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    // The clip lasts 2 seconds. The volume checks at 1.9 and 2.1 seconds and the wait of 2.5
    // seconds further down depend on that length.
    engine::AudioClips::add("thanks_test", {2.0, false});
    engine::set_audio_output(world, &output);
  }
  // The output is a member of this fixture and is destroyed before the base class with its world,
  // so the world has to let go of it here.
  void TearDown() override { engine::set_audio_output(world, nullptr); }

  // Builds five stars, each with an unlit glow as its child. The default of -1 matches no star;
  // another index leaves that star without a glow and puts nullptr in the list, so positions in
  // glows still match star numbers.
  void open(bool with_audio = true, int glowless_star = -1) {
    glows.clear();
    build([this, with_audio, glowless_star](engine::World&) {
      engine::GameObject* root = object("RateUs");
      handler = root->add<RateUsHandler>();
      handler->link = "https://example.org/rate";
      for (int i = 0; i < 5; ++i) {
        engine::GameObject* star = object("Star", root);
        handler->buttons.push_back(star->add<engine::Button>());
        if (i != glowless_star) glows.push_back(object("Glow", star, false));
        else glows.push_back(nullptr);
      }
      thanks = object("Thanks", root, false);
      handler->rateusThanksObj = thanks;
      if (with_audio) {
        audio = object("ThanksSound", root)->add<engine::AudioSource>();
        audio->clip = "thanks_test";
        handler->thanksAudio = audio;
      }
    });
    frames(1);
  }
  int lit() {
    int n = 0;
    // The null check covers the star that was built without a glow.
    for (auto* g : glows) n += g && g->active_self() ? 1 : 0;
    return n;
  }
  void tap(int star) { handler->buttons[static_cast<std::size_t>(star)]->click(); }

  CountingOutput output;
  RateUsHandler* handler = nullptr;
  std::vector<engine::GameObject*> glows;
  engine::GameObject* thanks = nullptr;
  engine::AudioSource* audio = nullptr;
};

TEST_F(RateUs, StarsLightThanksAndOpenThePage) {
  struct Case {
    int star;
    bool thanks;
    bool page;
  };
  // Stars count from 0. The third one brings the thanks without the page, and the fourth and fifth
  // bring both.
  const Case cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, true}, {4, true, true}};
  for (const Case& c : cases) {
    open();
    tap(c.star);
    SCOPED_TRACE(c.star);
    EXPECT_EQ(lit(), c.star + 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(glows[static_cast<std::size_t>(i)]->active_self(), i <= c.star);
    EXPECT_EQ(thanks->active_self(), c.thanks);
    EXPECT_EQ(audio->is_playing(), c.thanks);
    EXPECT_EQ(platform.opened_urls().size(), c.page ? 1u : 0u);
    EXPECT_EQ(handler->hasOpened, c.page);
    tap(0);  // a lower rating puts the other glows out
    EXPECT_EQ(lit(), 1);
    // The platform object stays the same through the loop, so its list is emptied by hand. Without
    // this the fifth star would find two addresses where one is expected.
    const_cast<std::vector<std::string>&>(platform.opened_urls()).clear();
  }
}

TEST_F(RateUs, ThirdStarTwiceWithinFiveSecondsPlaysTheSoundOnce) {
  open();
  tap(2);
  // The second tap comes at 2 seconds, when the clip has run out but the thanks still shows. It
  // neither restarts the sound nor extends the timer: the object is there at 4.9 seconds and gone
  // at 5.1.
  advance(2);
  tap(2);
  EXPECT_EQ(output.started, 1);
  EXPECT_EQ(lit(), 3);
  advance(2.9);
  EXPECT_TRUE(thanks->active_self());
  advance(0.2);
  EXPECT_FALSE(thanks->active_self()) << "one 5-second timer, from the first tap";
  tap(2);
  EXPECT_EQ(output.started, 2) << "hidden again: the next tap shows it";
}

TEST_F(RateUs, MasterVolumeIsHalvedWhileTheThanksPlays) {
  open();
  // A starting volume other than 1 shows that the old value is remembered and put back: 0.8 drops
  // to 0.4 and returns to 0.8 once the 2-second clip ends.
  world.master_volume = 0.8;
  tap(2);
  EXPECT_DOUBLE_EQ(world.master_volume, 0.4);
  advance(1.9);
  EXPECT_DOUBLE_EQ(world.master_volume, 0.4);
  advance(0.2);
  EXPECT_DOUBLE_EQ(world.master_volume, 0.8);
}

TEST_F(RateUs, ClosingThePanelMidSoundStillRestoresTheVolume) {
  open();
  tap(3);
  advance(0.5);
  // The panel goes inactive with 1.5 seconds of sound left. The volume must not depend on the clip
  // reaching its end, or the whole game would stay at half loudness.
  handler->object().set_active(false);
  frames(1);
  EXPECT_DOUBLE_EQ(world.master_volume, 1.0);
}

TEST_F(RateUs, ClosingThePanelWhileThanksShowsHidesItAndTheNextOpeningThanksAgain) {
  open();
  tap(2);
  advance(2.5);  // the sound is over, "Thank you!" still shows
  handler->object().set_active(false);
  frames(1);
  EXPECT_FALSE(thanks->active_self()) << "the thanks object goes with its hide timer";
  handler->object().set_active(true);
  frames(1);
  world.master_volume = 0.8;
  // The earlier timer had 2.5 seconds left when the panel closed. Had the old state survived, this
  // tap would bring no new sound, or the leftover timer would hide the thanks too soon.
  tap(2);
  EXPECT_TRUE(thanks->active_self());
  EXPECT_EQ(output.started, 2) << "the third star chimes again";
  EXPECT_DOUBLE_EQ(world.master_volume, 0.4);
  advance(5.1);
  EXPECT_FALSE(thanks->active_self()) << "and hides after its full delay";
}

TEST_F(RateUs, ComingBackFromTheRatingPageThanksAgainASecondLater) {
  open();
  tap(4);
  // Losing focus stands for the rating page covering the game. The thanks and its sound stop at
  // once, while the volume is checked after a little time has passed.
  world.notify_focus(false);
  EXPECT_FALSE(thanks->active_self());
  EXPECT_FALSE(audio->is_playing());
  EXPECT_TRUE(handler->hasOpened);
  advance(0.1);
  EXPECT_DOUBLE_EQ(world.master_volume, 1.0) << "the stopped sound gives the volume back";
  world.notify_focus(true);
  // Coming back uses up the hasOpened mark and starts a one-second wait, so the thanks is absent
  // at 0.9 seconds and present at 1.1.
  EXPECT_FALSE(handler->hasOpened);
  advance(0.9);
  EXPECT_FALSE(thanks->active_self());
  advance(0.2);
  EXPECT_TRUE(thanks->active_self());
  EXPECT_EQ(output.started, 2);
  // The five seconds run from the moment the thanks reappeared, about one second after the return.
  // It is still there at 5.9 seconds and gone at 6.1.
  advance(4.8);
  EXPECT_TRUE(thanks->active_self());
  advance(0.2);
  EXPECT_FALSE(thanks->active_self());
  // A second return without opening the page does nothing.
  world.notify_focus(false);
  world.notify_focus(true);
  advance(1.5);
  EXPECT_FALSE(thanks->active_self());
}

TEST_F(RateUs, StarWithoutAGlowChildKeepsAnEmptySlot) {
  open(true, 1);
  // The empty slot keeps the later glows at their own indices. Tapping the fourth star covers four
  // stars, of which three have something to light.
  EXPECT_FALSE(handler->rateusStarGlows[1]);
  tap(3);
  EXPECT_EQ(lit(), 3);
}

TEST_F(RateUs, WithoutTheSoundNoThanksButThePageStillOpens) {
  open(false);
  tap(4);
  EXPECT_FALSE(thanks->active_self());
  ASSERT_EQ(platform.opened_urls().size(), 1u);
  EXPECT_EQ(platform.opened_urls()[0], "https://example.org/rate");
}

TEST_F(RateUs, OnlyWebAddressesOpen) {
  // The fifth star normally opens the page, so an empty list shows that the link itself was turned
  // down. Plain http passes below, when OpenURL is called directly.
  for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "market://details?id=x", ""}) {
    open();
    handler->link = link;
    tap(4);
    EXPECT_TRUE(platform.opened_urls().empty()) << link;
  }
  open();
  handler->link = "http://example.org/rate";
  handler->OpenURL();
  EXPECT_EQ(platform.opened_urls().size(), 1u);
}

TEST_F(RateUs, TuningValuesComeFromTheScene) {
  build([this](engine::World&) {
    engine::GameObject* root = object("RateUs");
    handler = root->add<RateUsHandler>();
    auto* values = root->add<ButtonMagicNumbers>();
    // The label is added to each star before the glow, so the glow is child 1 and the handler must
    // take the index from these values. The second star then brings the thanks and the page, which
    // by default need a higher one. No link is set here, so the page comes from the handler's own
    // default.
    values->glowChildIndex = 1;
    values->atStarToShowThanksDialogueAndLink = {0, 1, 0};
    handler->values = values;
    glows.clear();
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* star = object("Star", root);
      handler->buttons.push_back(star->add<engine::Button>());
      object("Label", star);
      glows.push_back(object("Glow", star, false));
    }
    thanks = object("Thanks", root, false);
    handler->rateusThanksObj = thanks;
    audio = object("ThanksSound", root)->add<engine::AudioSource>();
    audio->clip = "thanks_test";
    handler->thanksAudio = audio;
  });
  frames(1);
  tap(1);
  EXPECT_EQ(lit(), 2);
  EXPECT_TRUE(thanks->active_self());
  EXPECT_EQ(platform.opened_urls().size(), 1u);
}

TEST_F(RateUs, NoStarsNoGlows) {
  build([this](engine::World&) { handler = object("RateUs")->add<RateUsHandler>(); });
  frames(1);
  // Star 3 would open the page on a full panel. With no buttons there are no glows, and the call
  // must return before it reaches either an index or the link.
  handler->RateUsStarButton(3);
  EXPECT_TRUE(platform.opened_urls().empty()) << "glows never built: the stars do nothing";
}

}  // namespace
