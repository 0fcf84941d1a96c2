#pragma once
// Keyframe animation of transforms and active flags, on the object itself or on objects below it.
//
// Tracks are written one per string, "PATH CHANNEL TIME:VALUE ...":
//   ". rotation 0:(0,0,0) 2:(0,360,0)"      the object itself, Euler degrees
//   "Door position 0:(0,0,0) 1.5:(0,3,0)"   a child by relative path ("Door/Panel" goes deeper)
//   "Light active 0:true 1:false"           active flags step, the rest is linear
// Channels: position, rotation, scale (local values) and active. Key times are scaled seconds and
// must increase. Before the first key a track holds the first value, after the last the last.
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace engine {

struct AnimationKey {
  double time = 0;
  Vec3 value;       // position, Euler degrees or scale
  bool on = false;  // active tracks
};

struct AnimationTrack {
  enum class Channel { position, rotation, scale, active };
  std::string path;  // "." for the object itself
  Channel channel = Channel::position;
  std::vector<AnimationKey> keys;
};

// Parses one track; on failure returns false with `error` saying what is wrong.
bool parse_animation_track(const std::string& source, AnimationTrack& out, std::string& error);

class Animation : public Component {
 public:
  std::vector<std::string> tracks;
  bool play_automatically = true;  // plays from the start each time it becomes enabled
  bool loop = false;
  float speed = 1;
  float length = 0;  // seconds; 0: up to the last key of any track

  void play();  // from the start
  void stop();  // holds the pose it has
  bool is_playing() const { return playing_; }
  double time() const { return time_; }
  float normalized_time() const;
  double duration() const;
  // Applies every track at `t` seconds.
  void sample(double t);

  void on_created() override;  // reports broken tracks at load
  void on_enable() override;
  void on_disable() override;
  void on_frame() override;

 private:
  void parse_if_changed();
  std::vector<std::string> parsed_from_;
  std::vector<AnimationTrack> parsed_;
  std::vector<bool> missing_reported_;
  bool parsed_once_ = false;
  bool playing_ = false;
  double time_ = 0;
};

}  // namespace engine
