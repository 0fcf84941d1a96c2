#pragma once
// Single-use props: when an object tagged "Player" drives in, a sound plays, the visible prop
// goes, a particle burst shows, and after the prop's delay the burst and the prop's own object
// go too. Counting happens on the car's side, not here.
#include "engine/components/audio.h"
#include "engine/core/world.h"

class pickup_prop : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> Sounds;
  engine::Ref<engine::GameObject> Checkpoint;
  engine::Ref<engine::GameObject> Particles;

  void on_trigger_enter(engine::GameObject& other) override;

 protected:
  virtual double delay_seconds() const = 0;

 private:
  engine::Sequence contact(engine::Ref<engine::GameObject> other);
};

// A box of the destruction mission.
class bluebox : public pickup_prop {
 protected:
  double delay_seconds() const override { return 1; }
};

class checkpoint2 : public pickup_prop {
 protected:
  double delay_seconds() const override { return 2; }
};

class Check_Point : public pickup_prop {
 protected:
  double delay_seconds() const override { return 2; }
};
