/*
 * Renders notes by adding samples into a Track and turns the finished track into 16-bit sound. The
 * instruments share one pattern: the start time becomes a sample index, a loop computes
 * oscillator, filter and envelope from the time since the note began, and Track::add wraps or
 * drops what falls outside. Since they only add, their order matters little; echo works on what
 * the track holds so far, so it comes after the notes it should repeat. finish comes last, as it
 * fades the track in place and scales it to the wanted peak.
 */
#include "engine/gen/synth.h"

#include <algorithm>

namespace engine::gen::synth {

namespace {

long long sample_at(double seconds) { return static_cast<long long>(std::llround(seconds * kRate)); }

// Attack-release envelope around a held note; `t` from the note start.
double ar(double t, double dur, double attack, double release) {
  if (t < 0) return 0;
  double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  // Scales the attack value instead of replacing it, so a note shorter than its attack fades from
  // the level it had reached, without a jump.
  if (t > dur) a *= std::max(0.0, 1.0 - (t - dur) / release);
  return a;
}

}  // namespace

void kick(Track& tr, double at, float amp) {
  long long s0 = sample_at(at);
  double phase = 0;
  const int n = static_cast<int>(0.42 * kRate);
  for (int i = 0; i < n; ++i) {
    double t = i / kRate;
    double f = 44 + 110 * std::exp(-t * 28);
    // The pitch falls from 154 Hz towards 44 Hz, so the phase is summed sample by sample; sin(kTau
    // * f * t) with a changing f would sweep wrongly.
    phase += f / kRate;
    double env = std::min(1.0, t / 0.0015) * std::exp(-t * 7.5);
    double click = std::exp(-t * 900) * 0.35;
    tr.add(s0 + i, static_cast<float>(amp * (std::sin(kTau * phase) * env + click)));
  }
}

void snare(Track& tr, double at, float amp, uint32_t seed) {
  long long s0 = sample_at(at);
  Noise noise(seed);
  Svf f;
  const int n = static_cast<int>(0.26 * kRate);
  for (int i = 0; i < n; ++i) {
    double t = i / kRate;
    f.step(noise.next(), 2600, 0.7);
    double tone = std::sin(kTau * 188 * t) * std::exp(-t * 30) * 0.55;
    double body = f.band * std::exp(-t * 17) * 1.1;
    double env = std::min(1.0, t / 0.001);
    tr.add(s0 + i, static_cast<float>(amp * env * (tone + body)));
  }
}

void hat(Track& tr, double at, float amp, double decay, uint32_t seed) {
  long long s0 = sample_at(at);
  Noise noise(seed);
  Svf f;
  // Six decay times long: the envelope is then at exp(-6), about 0.0025, so the cut is hardly
  // heard.
  const int n = static_cast<int>(decay * 6 * kRate);
  for (int i = 0; i < n; ++i) {
    double t = i / kRate;
    double x = noise.next();
    f.step(x, 7000, 0.8);
    // The high-pass output, worked out from the filter's state after the step. The 0.8 must equal
    // the q passed to step.
    double high = x - f.low - f.band / 0.8;
    tr.add(s0 + i, static_cast<float>(amp * high * std::exp(-t / decay) * std::min(1.0, t / 0.0008)));
  }
}

void pad(Track& tr, double at, double dur, double note, float amp, double cutoff, double attack, double release) {
  long long s0 = sample_at(at);
  const int n = static_cast<int>((dur + release) * kRate);
  const double detune[3] = {-0.07, 0.0, 0.07};
  // The three saws start at different phases so that their jumps do not line up at the start of
  // the note.
  double ph[3] = {0.13, 0.51, 0.77}, step[3];
  for (int v = 0; v < 3; ++v) step[v] = midi_hz(note + detune[v]) / kRate;
  Svf f;
  for (int i = 0; i < n; ++i) {
    double t = i / kRate;
    double x = 0;
    for (int v = 0; v < 3; ++v) {
      double dt = step[v];
      ph[v] += dt;
      ph[v] -= std::floor(ph[v]);
      // A plain saw runs from -1 to 1 and jumps back at the wrap; poly_blep rounds the samples
      // next to the jump, which cuts aliasing.
      x += 2 * ph[v] - 1 - poly_blep(ph[v], dt);
    }
    f.step(x / 3, cutoff, 0.8);
    tr.add(s0 + i, static_cast<float>(amp * f.low * ar(t, dur, attack, release)));
  }
}

void pluck(Track& tr, double at, double note, float amp, double decay_s, uint32_t seed) {
  long long s0 = sample_at(at);
  double f0 = midi_hz(note);
  const int n = static_cast<int>(decay_s * 4 * kRate);
  double phase0 = (seed % 97) / 97.0;
  // Decaying harmonics, the higher ones dying first like a plucked string. Each harmonic is a
  // phasor turned and shrunk a little every sample, far cheaper than sin() and exp() per sample.
  struct Partial {
    double re, im, rot_re, rot_im;
  };
  Partial parts[6];
  int count = 0;
  // Harmonics at 12 kHz or above are left out: a 440 Hz note gets all six, a 3000 Hz one only
  // three.
  for (int k = 1; k <= 6 && f0 * k < 12000; ++k) {
    // `damp` is the loss per sample. In one decay time the first harmonic falls by exp(-1.1) and
    // the sixth by exp(-3.6).
    double w = kTau * f0 * k / kRate, damp = std::exp(-(1.0 / decay_s) * (0.6 + 0.5 * k) / kRate);
    double p0 = kTau * phase0 * k;
    parts[count++] = {std::cos(p0) / k, std::sin(p0) / k, std::cos(w) * damp, std::sin(w) * damp};
  }
  for (int i = 0; i < n; ++i) {
    double x = 0;
    for (int k = 0; k < count; ++k) {
      Partial& p = parts[k];
      x += p.im;
      // Held in a local because the next line still needs the old p.re; writing it at once would
      // bend the rotation.
      double re = p.re * p.rot_re - p.im * p.rot_im;
      p.im = p.re * p.rot_im + p.im * p.rot_re;
      p.re = re;
    }
    tr.add(s0 + i, static_cast<float>(amp * x * std::min(1.0, i / (0.002 * kRate))));
  }
}

void bass(Track& tr, double at, double dur, double note, float amp, double bright) {
  long long s0 = sample_at(at);
  double f0 = midi_hz(note), dt = f0 / kRate, ph = 0;
  // The extra 0.06 s is the release given to ar below; change the two together or the tail is cut
  // off or padded with silence.
  const int n = static_cast<int>((dur + 0.06) * kRate);
  Svf f;
  for (int i = 0; i < n; ++i) {
    double t = i / kRate;
    ph += dt;
    ph -= std::floor(ph);
    double saw = 2 * ph - 1 - poly_blep(ph, dt);
    f.step(saw, 160 + bright * 1400 * std::exp(-t * 9), 1.4);
    double x = 0.6 * std::sin(kTau * ph) + 0.7 * f.low;
    double env = ar(t, dur, 0.004, 0.06) * (0.75 + 0.25 * std::exp(-t * 6));
    tr.add(s0 + i, static_cast<float>(amp * x * env));
  }
}

void bell(Track& tr, double at, double dur, double note, float amp) {
  long long s0 = sample_at(at);
  double f0 = midi_hz(note);
  const int n = static_cast<int>((dur + 1.2) * kRate);
  for (int i = 0; i < n; ++i) {
    double t = i / kRate;
    double index = 2.2 * std::exp(-t * 3.5);
    // The modulator runs at twice the note's pitch, and its depth falls from 2.2 towards 0: a
    // bright strike that settles into a near sine.
    double x = std::sin(kTau * f0 * t + index * std::sin(kTau * 2 * f0 * t));
    double env = std::min(1.0, t / 0.003) * std::exp(-t * 2.4) * (t > dur ? std::exp(-(t - dur) * 4) : 1.0);
    tr.add(s0 + i, static_cast<float>(amp * x * env));
  }
}

void lead(Track& tr, double at, double dur, double note, float amp) {
  long long s0 = sample_at(at);
  const int n = static_cast<int>((dur + 0.09) * kRate);
  double ph = 0, ph2 = 0.25;
  Svf f;
  for (int i = 0; i < n; ++i) {
    double t = i / kRate;
    // Vibrato sets in 0.12 s after the start and reaches its full 0.18 semitone at 0.32 s, so
    // short notes stay steady.
    double vib = t > 0.12 ? 0.18 * std::sin(kTau * 5.5 * t) * std::min(1.0, (t - 0.12) / 0.2) : 0;
    double dt = midi_hz(note + vib) / kRate;
    ph += dt;
    ph -= std::floor(ph);
    ph2 += dt * 1.003;
    ph2 -= std::floor(ph2);
    // A square jumps twice per cycle: up at phase 0 and down at 0.5, so the second correction is
    // taken half a cycle on and subtracted.
    double sq = (ph < 0.5 ? 1.0 : -1.0) + poly_blep(ph, dt) - poly_blep(std::fmod(ph + 0.5, 1.0), dt);
    double saw = 2 * ph2 - 1 - poly_blep(ph2, dt);
    f.step(0.55 * sq + 0.45 * saw, 1800 + 1600 * std::exp(-t * 6), 1.1);
    tr.add(s0 + i, static_cast<float>(amp * f.low * ar(t, dur, 0.008, 0.08)));
  }
}

void echo(Track& tr, double delay_s, float feedback, float wet) {
  const std::size_t n = tr.size();
  const std::size_t d = static_cast<std::size_t>(delay_s * kRate);
  // A delay of under one sample, or as long as the track, leaves the track as it is.
  if (d == 0 || d >= n) return;
  std::vector<float> line(n, 0.0f);
  // Twice round a loop so echoes from the end reach the start; once for a one-shot.
  int passes = tr.wrap ? 2 : 1;
  for (int p = 0; p < passes; ++p)
    for (std::size_t i = 0; i < n; ++i) {
      // On a loop the read wraps: with n = 10 and d = 3, sample 1 reads line[8]. That is still
      // zero on the first pass and filled on the second.
      float back = i >= d ? line[i - d] : (tr.wrap ? line[i + n - d] : 0.0f);
      line[i] = tr.s[i] + feedback * back;
    }
  std::vector<float> delayed(n);
  for (std::size_t i = 0; i < n; ++i) delayed[i] = i >= d ? line[i - d] : (tr.wrap ? line[i + n - d] : 0.0f);
  for (std::size_t i = 0; i < n; ++i) tr.s[i] += wet * delayed[i];
}

// `fade_ms` of 0 skips both ramps, which a loop needs to keep its seam whole. The peak is measured
// after the fades: a track peaking at 2 with `peak` 0.8 is scaled by 0.8 * 32767 / 2.
Sound finish(Track& tr, float peak, double fade_ms) {
  const std::size_t n = tr.size();
  if (fade_ms > 0 && n > 0) {
    std::size_t in = std::min<std::size_t>(n, static_cast<std::size_t>(0.002 * kRate));
    std::size_t out = std::min<std::size_t>(n, static_cast<std::size_t>(fade_ms / 1000 * kRate));
    for (std::size_t i = 0; i < in; ++i) tr.s[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (std::size_t i = 0; i < out; ++i) tr.s[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
  }
  float max = 0;
  for (float v : tr.s) max = std::max(max, std::fabs(v));
  // A silent track has no peak to divide by; a factor of 0 keeps it silent.
  float k = max > 0 ? peak * 32767.0f / max : 0;
  Sound s;
  s.loop_friendly = tr.wrap;
  s.samples.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    s.samples[i] = static_cast<int16_t>(std::clamp(std::lround(tr.s[i] * k), -32767L, 32767L));
  return s;
}

}  // namespace engine::gen::synth
