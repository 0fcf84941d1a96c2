#pragma once
// Internal synthesis kit for sound.cpp and music.cpp: a float track that either wraps round (loops)
// or drops what runs past its end (one-shots), and a handful of instruments that add into it.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/gen/sound.h"

namespace engine::gen::synth {

constexpr double kRate = 44100.0;
constexpr double kTau = 6.283185307179586;

struct Track {
  std::vector<float> s;
  bool wrap = false;
  explicit Track(std::size_t n, bool loop) : s(n, 0.0f), wrap(loop) {}
  std::size_t size() const { return s.size(); }
  void add(long long i, float v) {
    long long n = static_cast<long long>(s.size());
    if (wrap) {
      i %= n;
      if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
      return;
    }
    s[static_cast<std::size_t>(i)] += v;
  }
  void mix(const Track& other, float gain) {
    for (std::size_t i = 0; i < s.size() && i < other.s.size(); ++i) s[i] += other.s[i] * gain;
  }
};

// Deterministic noise so every run makes the same sounds.
class Noise {
 public:
  explicit Noise(uint32_t seed = 1) : state_(seed ? seed : 1) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ % 20001) / 10000.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

inline double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Band-limited step correction for saw and pulse oscillators.
inline double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Chamberlin state-variable filter; cutoff in Hz, q about 0.5..10.
struct Svf {
  double low = 0, band = 0;
  void step(double in, double cutoff, double q) {
    if (cutoff != last_cutoff_) {  // most voices hold their cutoff: skip the sine
      last_cutoff_ = cutoff;
      f_ = 2.0 * std::sin(3.14159265358979 * std::min(cutoff, kRate / 6) / kRate);
    }
    double high = in - low - band / q;
    band += f_ * high;
    low += f_ * band;
  }

 private:
  double last_cutoff_ = -1, f_ = 0;
};

// Instruments. Times in seconds from the track start; amplitudes about 0..1.
void kick(Track& t, double at, float amp);
void snare(Track& t, double at, float amp, uint32_t seed);
void hat(Track& t, double at, float amp, double decay, uint32_t seed);
void pad(Track& t, double at, double dur, double note, float amp, double cutoff_hz, double attack_s = 0.22,
         double release_s = 0.7);
void pluck(Track& t, double at, double note, float amp, double decay_s, uint32_t seed);
void bass(Track& t, double at, double dur, double note, float amp, double bright);
void bell(Track& t, double at, double dur, double note, float amp);
void lead(Track& t, double at, double dur, double note, float amp);
// Feedback echo; on a wrapping track the echoes run round the seam too.
void echo(Track& t, double delay_s, float feedback, float wet);

// Peak-normalised 16-bit sound; `fade_ms` ramps a one-shot's ends so it starts and stops silent.
Sound finish(Track& t, float peak, double fade_ms);

}  // namespace engine::gen::synth
