#pragma once
// Profile: the player's name, age, avatar and flag. The profile is written to the store on every
// frame while the panel runs, so the stored profile always follows the inputs; the save button
// only shows an interstitial.
#include <string>
#include <vector>

#include "engine/components/ui.h"
#include "engine/core/world.h"

class Profile : public engine::Component {
 public:
  engine::Ref<engine::Text> Nametext;
  engine::Ref<engine::Text> Nameholder;
  engine::Ref<engine::Text> Menunameholder;
  engine::Ref<engine::Text> Agetext;
  engine::Ref<engine::Text> Ageholder;
  engine::Ref<engine::Text> Menuageholder;
  engine::Ref<engine::Image> MenuProfileImage;
  std::string PlayerName;
  std::string Playerage;
  int ProfileIndex = 0;
  int FalgIndex = 0;
  std::vector<std::string> Picture;  // avatar pictures by avatar index
  std::vector<std::string> Flag;
  std::vector<engine::Ref<engine::GameObject>> charselct;
  std::vector<engine::Ref<engine::GameObject>> Flagselct;
  std::vector<engine::Ref<engine::GameObject>> charselcton;
  std::vector<engine::Ref<engine::GameObject>> Flagselcton;
  engine::Ref<engine::GameObject> nemebarbtn;

  void on_created() override;
  void on_frame() override { save(); }

  void SelectProfile(int pro);
  void SelectFlag(int pro);
  void Gander(int i);
  void save();
  void OnSaveButton();

 private:
  void show_avatar();
};
