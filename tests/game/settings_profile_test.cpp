// Audio settings and the player profile.
#include <gtest/gtest.h>

#include "game/frontend/audio_system.h"
#include "game/frontend/profile.h"
#include "game_world.h"

namespace {

class Audio : public GameWorld {
 protected:
  void open(float music_scene_value = 1, float sound_scene_value = 1) {
    build([this, music_scene_value, sound_scene_value](engine::World&) {
      engine::GameObject* root = object("Settings");
      music = object("MusicSlider", root)->add<engine::Slider>();
      sound = object("SoundSlider", root)->add<engine::Slider>();
      music->set_value(music_scene_value);
      sound->set_value(sound_scene_value);
      music_clip = object("Music", root)->add<engine::AudioSource>();
      sound_clip = object("Sound", root)->add<engine::AudioSource>();
      // Both sources begin at 0.3, a value no slider or rule here produces, so a source that still
      // has it was not touched.
      music_clip->volume = 0.3f;
      sound_clip->volume = 0.3f;
      auto* a = root->add<AudioSystem>();
      a->Music = music;
      a->Sound = sound;
      a->MusicClip = music_clip;
      a->SoundClip = sound_clip;
      audio = a;
    });
    // The component is connected to its sliders and sources after it has been added, so the
    // reading of stored values is left to its start on this first frame.
    frames(1);
  }
  AudioSystem* audio = nullptr;
  engine::Slider *music = nullptr, *sound = nullptr;
  engine::AudioSource *music_clip = nullptr, *sound_clip = nullptr;
};

TEST_F(Audio, FirstStartKeepsTheSceneValuesAndPlaysTheMusicFullOrSilent) {
  // On a first start the slider position does not become the loudness. Anything above zero plays
  // at full volume, so 0.6 gives 1.0, and zero gives silence.
  const std::pair<float, float> cases[] = {{0.6f, 1.0f}, {0.0f, 0.0f}};
  for (auto [scene_value, volume] : cases) {
    open(scene_value);
    EXPECT_FLOAT_EQ(music->value(), scene_value);
    EXPECT_FLOAT_EQ(music_clip->volume, volume) << scene_value;
    EXPECT_FLOAT_EQ(sound_clip->volume, 0.3f) << "the sound source is left alone";
    EXPECT_FALSE(prefs->has_key("Music"));
    // The static pointer follows the newest component. The second pass builds a new scene and must
    // find the new one there, not the one from the first pass.
    EXPECT_EQ(AudioSystem::intcee.get(), audio);
  }
}

TEST_F(Audio, StoredValuesComeBackWithTheMusicAtOneUntilTouched) {
  prefs->set_float("Music", 0.4f);
  // The two keys ending in 00 mark their sliders as used. Without them the stored values are
  // ignored and the sliders keep what the scene gave them.
  prefs->set_float("Music00", 1);
  prefs->set_float("Sound", 0.7f);
  prefs->set_float("Sound00", 1);
  open();
  EXPECT_FLOAT_EQ(music->value(), 0.4f);
  EXPECT_FLOAT_EQ(sound->value(), 0.7f);
  EXPECT_FLOAT_EQ(music_clip->volume, 1.0f);
  // Until a slider is pressed, the music plays at 1.0 although its slider shows 0.4. Selecting
  // slider 1 makes the next frame copy the slider's value to the source.
  audio->Button(1);
  frames(1);
  EXPECT_FLOAT_EQ(music_clip->volume, 0.4f);
}

TEST_F(Audio, TheSliderLastPressedIsStoredEveryFrame) {
  prefs->set_float("Music", 0.9f);  // without "Music00" it is not restored
  open(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(music->value(), 0.5f);
  // Button chooses which slider is followed: 1 for music, 2 for sound, 0 for neither. The choice
  // lasts, so the later move to 0.75 is stored without a second press.
  audio->Button(1);
  music->set_value(0.25f);
  frames(1);
  EXPECT_FLOAT_EQ(prefs->get_float("Music"), 0.25f);
  EXPECT_FLOAT_EQ(prefs->get_float("Music00"), 1.0f);
  EXPECT_FLOAT_EQ(audio->volumessss, 0.25f);
  music->set_value(0.75f);
  frames(1);
  EXPECT_FLOAT_EQ(prefs->get_float("Music"), 0.75f);
  // With sound selected, the music slider's move to 0.2 is not stored and 0.75 stays. Both are
  // moved before the same frame to show that just the selected one is read.
  audio->Button(2);
  sound->set_value(0.1f);
  music->set_value(0.2f);
  frames(1);
  EXPECT_FLOAT_EQ(prefs->get_float("Music"), 0.75f) << "no longer the music slider";
  EXPECT_FLOAT_EQ(prefs->get_float("Sound"), 0.1f);
  EXPECT_FLOAT_EQ(prefs->get_float("Sound00"), 1.0f);
  EXPECT_FLOAT_EQ(sound_clip->volume, 0.1f);
  audio->Button(0);
  sound->set_value(0.9f);
  frames(1);
  EXPECT_FLOAT_EQ(prefs->get_float("Sound"), 0.1f);
}

class PlayerProfile : public GameWorld {
 protected:
  // Unlike the audio fixture, no frame is run here, so a caller can look at what start-up alone
  // has set before the first update writes to the store. The two lists are emptied first because
  // they would still point into the previous scene.
  void open() {
    marks.clear();
    flag_marks.clear();
    build([this](engine::World&) {
      engine::GameObject* root = object("Profile");
      auto* p = root->add<Profile>();
      name_typed = object("NameText", root)->add<engine::Text>();
      name_holder = object("NameHolder", root)->add<engine::Text>();
      menu_name = object("MenuName", root)->add<engine::Text>();
      age_typed = object("AgeText", root)->add<engine::Text>();
      age_holder = object("AgeHolder", root)->add<engine::Text>();
      menu_age = object("MenuAge", root)->add<engine::Text>();
      menu_image = object("MenuImage", root)->add<engine::Image>();
      // A picture name outside the avatar list shows later whether the image was replaced or left
      // alone.
      menu_image->picture = "scene";
      p->Nametext = name_typed;
      p->Nameholder = name_holder;
      p->Menunameholder = menu_name;
      p->Agetext = age_typed;
      p->Ageholder = age_holder;
      p->Menuageholder = menu_age;
      p->MenuProfileImage = menu_image;
      for (int i = 0; i < 4; ++i) {
        p->Picture.push_back("avatar." + std::to_string(i));
        // Mark 0 begins lit, so a choice of another avatar has to put it out as well as light its
        // own.
        marks.push_back(object("Mark", root, i == 0));
        p->charselcton.push_back(marks.back());
        flag_marks.push_back(object("FlagMark", root, false));
        p->Flagselcton.push_back(flag_marks.back());
      }
      profile = p;
    });
  }
  Profile* profile = nullptr;
  engine::Text *name_typed, *name_holder, *menu_name, *age_typed, *age_holder, *menu_age;
  engine::Image* menu_image = nullptr;
  std::vector<engine::GameObject*> marks, flag_marks;
};

TEST_F(PlayerProfile, FirstLaunchShowsEmptyLabelsAndAvatarZero) {
  open();
  EXPECT_EQ(name_holder->text, "");
  EXPECT_EQ(menu_age->text, "");
  // With nothing stored the avatar index reads as 0, and the picture is set during start-up,
  // before any frame has run.
  EXPECT_EQ(menu_image->picture, "avatar.0");
}

TEST_F(PlayerProfile, EachFrameStoresWhatTheInputsSay) {
  struct Case {
    const char* name;
    const char* age;
    const char* stored_name;
    const char* stored_age;
  };
  const Case cases[] = {
      {"", "", "Ana", "31"},          // nothing typed: the stored profile is written back
      {"Bo", "", "Bo", ""},           // a name without an age stores an empty age
      {"", "40", "Ana", "31"},        // an age without a name is not taken
      {"Cy", "22", "Cy", "22"},
  };
  for (const Case& c : cases) {
    // The store is filled again for each row because the frame below overwrites it. Ana and 31
    // then appear in the placeholders straight after opening, before anything is typed.
    prefs->set_string("PlayerName", "Ana");
    prefs->set_string("Playerage", "31");
    open();
    EXPECT_EQ(name_holder->text, "Ana");
    EXPECT_EQ(age_holder->text, "31");
    name_typed->text = c.name;
    age_typed->text = c.age;
    // One frame decides by the name field. If it is empty, both stored values stay, even when an
    // age was typed; if it is filled, name and age are both taken as they stand, including an
    // empty age. The menu labels and the store must agree afterwards.
    frames(1);
    SCOPED_TRACE(std::string(c.name) + "/" + c.age);
    EXPECT_EQ(prefs->get_string("PlayerName"), c.stored_name);
    EXPECT_EQ(prefs->get_string("Playerage"), c.stored_age);
    EXPECT_EQ(menu_name->text, c.stored_name);
    EXPECT_EQ(menu_age->text, c.stored_age);
    EXPECT_EQ(prefs->get_int("Setit"), 1);
  }
}

TEST_F(PlayerProfile, ChosenAvatarReachesTheMenuOnTheNextFrame) {
  open();
  frames(1);
  profile->SelectProfile(2);
  // Choosing moves the marks at once, but the menu image and the stored index wait for the next
  // frame. Code that reads either right after the call still gets the old avatar.
  EXPECT_EQ(menu_image->picture, "avatar.0");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(marks[static_cast<std::size_t>(i)]->active_self(), i == 2);
  frames(1);
  EXPECT_EQ(menu_image->picture, "avatar.2");
  EXPECT_EQ(prefs->get_int("Profile"), 2);
  profile->SelectFlag(3);
  profile->Gander(1);
  frames(1);
  EXPECT_EQ(prefs->get_int("Falg"), 3);
  EXPECT_EQ(prefs->get_int("Gan"), 1);
  EXPECT_TRUE(flag_marks[3]->active_self());
  // A new start reads the choices back.
  open();
  // The scene has been rebuilt, so these indices can come from the store alone. They are read
  // during start-up, which is why no frame is needed before the checks.
  EXPECT_EQ(profile->ProfileIndex, 2);
  EXPECT_EQ(profile->FalgIndex, 3);
  EXPECT_EQ(menu_image->picture, "avatar.2");
}

TEST_F(PlayerProfile, StoredAvatarOutsideTheListLeavesTheImage) {
  // There are four pictures, so index 12 has none to show. The image keeps its scene picture
  // through start-up and through a frame, and the list is not read past its end.
  prefs->set_int("Profile", 12);
  open();
  frames(1);
  EXPECT_EQ(menu_image->picture, "scene");
  profile->SelectProfile(-1);  // a stray button argument marks nothing and breaks nothing
  // Mark 0 was lit by the scene, so finding it dark shows that the call still cleared the old
  // marks, although it had no valid one to light.
  for (auto* m : marks) EXPECT_FALSE(m->active_self());
}

}  // namespace
