/*
 * Turns text tracks into keys and writes the values for a given time to local transforms and
 * active flags. Playing, sampling and each playing frame first call parse_if_changed, so edited
 * tracks take effect without a restart. A frame advances the time, wraps or clamps it to the
 * duration and then samples. Broken tracks are logged and left out while the others still play.
 * The key lookups and duration() read the first or last key unchecked, relying on the parser to
 * let through only tracks with at least one key and rising times.
 */
#include "engine/components/animation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/base/log.h"

namespace engine {
namespace {

constexpr double kTimeEpsilon = 1e-9;  // frame steps summed to a key time must reach it

const Registration<Animation> animation_type("Animation", [](auto& t) {
  t.field("tracks", &Animation::tracks);
  t.field("play_automatically", &Animation::play_automatically);
  t.field("loop", &Animation::loop);
  t.field("speed", &Animation::speed);
  t.field("length", &Animation::length);
  t.property("playing", &Animation::is_playing);
  t.property("time", &Animation::time);
  t.property("normalized_time", &Animation::normalized_time);
  t.handler("play", &Animation::play);
  t.handler("stop", &Animation::stop);
});

// Splits on blanks, keeping "(a, b, c)" in one piece.
std::vector<std::string> tokens(const std::string& s) {
  // Blanks inside parentheses are dropped, so "Door position 0:(0, 3, 0)" yields "Door",
  // "position" and "0:(0,3,0)", the form vector_of expects.
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char ch : s) {
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
    // The cast matters because isspace is undefined for negative values, which bytes of non-ASCII
    // names can have where char is signed.
    if (std::isspace(static_cast<unsigned char>(ch)) && depth <= 0) {
      if (!cur.empty()) out.push_back(std::move(cur));
      // A moved-from string has unspecified contents, so it is emptied before the next token.
      cur.clear();
    } else if (!std::isspace(static_cast<unsigned char>(ch))) {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

bool number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole text must be consumed, which refuses "1.5s"; the finite check refuses "inf", "nan"
  // and overflow such as "1e999".
  return end == s.c_str() + s.size() && std::isfinite(out);
}

bool vector_of(const std::string& s, Vec3& out) {
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
  std::string body = s.substr(1, s.size() - 2);
  double v[3];
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t comma = body.find(',', start);
    // The first two numbers need a comma after them and the third must have none, so "(1,2)" and
    // "(1,2,3,4)" both fail.
    if ((i < 2) != (comma != std::string::npos)) return false;
    if (!number(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start), v[i]))
      return false;
    start = comma + 1;
  }
  out = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  return true;
}

Vec3 lerp_keys(const std::vector<AnimationKey>& keys, double t) {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The returns above leave a time strictly between the first and last key, so `next` has a key
  // before it and is not the end. With keys 0:(0,0,0) and 2:(0,360,0), time 0.5 gives the factor
  // 0.25 and 90 degrees. Strictly rising times keep the divisor above zero.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](double v, const AnimationKey& k) { return v < k.time; });
  const AnimationKey& b = *next;
  const AnimationKey& a = *(next - 1);
  return lerp(a.value, b.value, static_cast<float>((t - a.time) / (b.time - a.time)));
}

bool step_keys(const std::vector<AnimationKey>& keys, double t) {
  bool on = keys.front().on;
  for (const AnimationKey& k : keys) {
    // The slack lets frame steps that sum to just under 1 still switch a key at 1.
    if (k.time > t + kTimeEpsilon) break;
    on = k.on;
  }
  return on;
}

}  // namespace

bool parse_animation_track(const std::string& source, AnimationTrack& out, std::string& error) {
  std::vector<std::string> parts = tokens(source);
  // Path, channel and one key are the minimum; this is what guarantees that a parsed track has a
  // key.
  if (parts.size() < 3) {
    error = "expected PATH CHANNEL TIME:VALUE...";
    return false;
  }
  AnimationTrack track;
  track.path = parts[0];
  const std::string& channel = parts[1];
  if (channel == "position") track.channel = AnimationTrack::Channel::position;
  else if (channel == "rotation") track.channel = AnimationTrack::Channel::rotation;
  else if (channel == "scale") track.channel = AnimationTrack::Channel::scale;
  else if (channel == "active") track.channel = AnimationTrack::Channel::active;
  else {
    error = "unknown channel \"" + channel + "\" (position, rotation, scale or active)";
    return false;
  }
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const std::string& key = parts[i];
    const std::size_t colon = key.find(':');
    AnimationKey k;
    if (colon == std::string::npos || !number(key.substr(0, colon), k.time)) {
      error = "key \"" + key + "\" is not TIME:VALUE";
      return false;
    }
    const std::string value = key.substr(colon + 1);
    if (track.channel == AnimationTrack::Channel::active) {
      if (value == "true") k.on = true;
      else if (value == "false") k.on = false;
      else {
        error = "key \"" + key + "\": an active key is true or false";
        return false;
      }
    } else if (!vector_of(value, k.value)) {
      error = "key \"" + key + "\": the value is not (x,y,z)";
      return false;
    }
    // Equal times are refused too, because lerp_keys divides by the gap between neighbours.
    if (!track.keys.empty() && k.time <= track.keys.back().time) {
      error = "key \"" + key + "\": key times must increase";
      return false;
    }
    track.keys.push_back(k);
  }
  // `out` is written only here, so a failed parse leaves the caller's track untouched.
  out = std::move(track);
  return true;
}

double Animation::duration() const {
  // A set length wins even when it is shorter than the tracks: with length 1 and a last key at 2,
  // playback ends or wraps at 1.
  if (length > 0) return length;
  double last = 0;
  for (const AnimationTrack& t : parsed_) last = std::max(last, t.keys.back().time);
  return last;
}

float Animation::normalized_time() const {
  const double d = duration();
  return d > 0 ? static_cast<float>(time_ / d) : 0.0f;
}

void Animation::parse_if_changed() {
  // Comparing with the copy from the last parse means a broken track is logged once per edit
  // rather than on each frame.
  if (parsed_once_ && tracks == parsed_from_) return;
  parsed_once_ = true;
  parsed_from_ = tracks;
  parsed_.clear();
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    AnimationTrack track;
    std::string error;
    if (parse_animation_track(tracks[i], track, error)) parsed_.push_back(std::move(track));
    else log::error("{}: Animation track {} \"{}\": {}", object().path(), i, tracks[i], error);
  }
  // One flag per parsed track, at the same index; a new parse clears them, so a missing object is
  // reported again after an edit.
  missing_reported_.assign(parsed_.size(), false);
}

void Animation::sample(double t) {
  parse_if_changed();
  for (std::size_t i = 0; i < parsed_.size(); ++i) {
    const AnimationTrack& track = parsed_[i];
    GameObject* target = track.path == "." ? &object() : object().find(track.path);
    // A path other than "." that leads back to the object itself counts as missing. The lookup is
    // repeated on each sample, so a child added later is picked up.
    if (!target || (track.path != "." && target == &object())) {
      if (!missing_reported_[i]) {
        missing_reported_[i] = true;
        log::error("{}: Animation track {}: no object \"{}\" below it", object().path(), i, track.path);
      }
      continue;
    }
    switch (track.channel) {
      case AnimationTrack::Channel::position: target->local().position = lerp_keys(track.keys, t); break;
      // Angles are interpolated before they become a quaternion, so 0 to 360 degrees makes a full
      // turn; between the two quaternions there would be no turn at all.
      case AnimationTrack::Channel::rotation: target->local().rotation = Quat::euler_deg(lerp_keys(track.keys, t)); break;
      case AnimationTrack::Channel::scale: target->local().scale = lerp_keys(track.keys, t); break;
      case AnimationTrack::Channel::active: target->set_active(step_keys(track.keys, t)); break;
    }
  }
}

void Animation::play() {
  parse_if_changed();
  time_ = 0;
  playing_ = true;
  // Applies the first pose at once instead of leaving the old one until the next frame.
  sample(0);
}

void Animation::stop() { playing_ = false; }

void Animation::on_created() { parse_if_changed(); }

void Animation::on_enable() {
  if (play_automatically) play();
}

// Playback does not resume where it was: enabling again starts from 0 with `play_automatically`,
// or else waits for play().
void Animation::on_disable() { playing_ = false; }

void Animation::on_frame() {
  if (!playing_) return;
  parse_if_changed();
  time_ += object().world().time().delta * speed;
  const double d = duration();
  // fmod keeps the sign, so with a negative speed -0.5 in a 2 second loop becomes 1.5. A loop of
  // zero duration goes to the other branch and ends.
  if (loop && d > 0) {
    time_ = std::fmod(time_, d);
    if (time_ < 0) time_ += d;
  } else if (time_ + kTimeEpsilon >= d || time_ < 0) {
    // Clamping before the sample below makes the end pose exact: 1.62 of 1.5 seconds is sampled at
    // 1.5, and running backwards ends at 0.
    time_ = std::clamp(time_, 0.0, d);
    playing_ = false;  // the end pose stays
  }
  sample(time_);
}

}  // namespace engine
