// Sound effects and the engine and siren loops; music is in music.cpp, the names in names.cpp.
#include "art/sounds.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/gen/synth.h"

namespace art {

using namespace engine;
using namespace engine::gen;
using namespace engine::gen::synth;

namespace {

std::size_t samples_for(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kRate)); }

// Low-passed noise that repeats exactly every track length: filtered round the circle twice so the
// filter's state at the end matches the start.
std::vector<float> periodic_noise(std::size_t n, double cutoff, uint32_t seed) {
  Noise noise(seed);
  std::vector<float> white(n), out(n);
  for (float& v : white) v = noise.next();
  Svf f;
  for (int pass = 0; pass < 3; ++pass)
    for (std::size_t i = 0; i < n; ++i) {
      f.step(white[i], cutoff, 0.7);
      out[i] = static_cast<float>(f.low);
    }
  return out;
}

Sound click() {
  Track t(samples_for(0.06), false);
  Noise noise(7);
  for (std::size_t i = 0; i < t.size(); ++i) {
    double x = static_cast<double>(i) / kRate;
    t.s[i] = static_cast<float>(std::sin(kTau * 2100 * x) * std::exp(-x * 230) +
                                0.5 * std::sin(kTau * 620 * x) * std::exp(-x * 110) +
                                0.25 * noise.next() * std::exp(-x * 700));
  }
  return finish(t, 0.7f, 8);
}

Sound typing() {
  Track t(samples_for(0.04), false);
  Noise noise(11);
  Svf f;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double x = static_cast<double>(i) / kRate;
    f.step(noise.next(), 3600, 1.2);
    t.s[i] = static_cast<float>((f.band * 1.2 + 0.4 * std::sin(kTau * 1300 * x)) * std::exp(-x * 260));
  }
  return finish(t, 0.45f, 6);
}

// Square-ish tone with a little sine under it: the classic pick-up voice.
void chip(Track& t, double at, double dur, double hz, double decay, float amp) {
  auto s0 = static_cast<long long>(at * kRate);
  double ph = 0, dt = hz / kRate;
  Svf f;
  for (long long i = 0; i < static_cast<long long>((dur + 0.02) * kRate); ++i) {
    double x = static_cast<double>(i) / kRate;
    ph += dt;
    ph -= std::floor(ph);
    double sq = (ph < 0.5 ? 1.0 : -1.0) + poly_blep(ph, dt) - poly_blep(std::fmod(ph + 0.5, 1.0), dt);
    f.step(sq, 5000, 0.7);
    double env = std::min(1.0, x / 0.002) * std::exp(-x * decay) * (x > dur ? std::max(0.0, 1 - (x - dur) / 0.02) : 1);
    t.add(s0 + i, static_cast<float>(amp * (0.6 * f.low + 0.5 * std::sin(kTau * ph)) * env));
  }
}

Sound coin() {
  Track t(samples_for(0.5), false);
  chip(t, 0.0, 0.075, midi_hz(83), 2, 0.8f);    // B5
  chip(t, 0.075, 0.4, midi_hz(88), 6.5, 0.8f);  // E6
  return finish(t, 0.75f, 30);
}

Sound whoosh() {
  const double len = 0.7;
  Track t(samples_for(len), false);
  Noise noise(21);
  Svf f, low;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double x = static_cast<double>(i) / kRate, u = x / len;
    double rise = std::sin(3.14159265358979 * std::pow(u, 0.8));
    double n = noise.next();
    f.step(n, 250 * std::pow(10.0, 1.05 * rise), 1.6);
    low.step(n, 180, 0.7);
    t.s[i] = static_cast<float>((f.band + 0.8 * low.low) * rise * rise);
  }
  return finish(t, 0.7f, 40);
}

Sound finish_jingle() {
  Track t(samples_for(2.4), false);
  const double notes[] = {67, 72, 76, 79};  // G4 C5 E5 G5
  for (int i = 0; i < 4; ++i) lead(t, 0.11 * i, 0.1, notes[i], 0.5f);
  for (double n : {72.0, 76.0, 79.0, 84.0}) {
    lead(t, 0.46, 1.3, n, 0.28f);
    bell(t, 0.46, 0.6, n + 12, 0.12f);
  }
  pad(t, 0.46, 1.4, 60, 0.35f, 2200);
  echo(t, 0.18, 0.3f, 0.25f);
  // Drums stay dry: an echoed kick would thud on after the chord.
  Track hits(t.size(), false);
  kick(hits, 0.46, 0.6f);
  hat(hits, 0.46, 0.35f, 0.35, 5);
  for (int i = 0; i < 4; ++i) snare(hits, 0.11 * i, 0.12f, 40 + i);
  t.mix(hits, 1.0f);
  return finish(t, 0.8f, 250);
}

Sound fail() {
  Track t(samples_for(1.6), false);
  const double notes[] = {67, 66, 65, 64};
  const double starts[] = {0, 0.3, 0.6, 0.9}, lens[] = {0.26, 0.26, 0.26, 0.65};
  for (int k = 0; k < 4; ++k) {
    auto s0 = static_cast<long long>(starts[k] * kRate);
    double ph = 0;
    Svf f;
    for (long long i = 0; i < static_cast<long long>((lens[k] + 0.05) * kRate); ++i) {
      double x = static_cast<double>(i) / kRate;
      double bend = k == 3 ? 0.35 * std::sin(kTau * 6 * x) - x * 1.5 : 0;
      double dt = midi_hz(notes[k] - 12 + bend) / kRate;
      ph += dt;
      ph -= std::floor(ph);
      double saw = 2 * ph - 1 - poly_blep(ph, dt);
      // "Wah": the filter opens and closes over each note.
      double wah = std::sin(3.14159265358979 * std::min(1.0, x / lens[k]));
      f.step(saw, 350 + 1700 * wah, 3);
      double env = std::min(1.0, x / 0.01) * (x > lens[k] ? std::max(0.0, 1 - (x - lens[k]) / 0.05) : 1);
      t.add(s0 + i, static_cast<float>(0.6 * f.low * env));
    }
  }
  return finish(t, 0.75f, 60);
}

Sound thanks() {
  Track t(samples_for(1.2), false);
  const double notes[] = {84, 88, 91, 96};
  for (int i = 0; i < 4; ++i) bell(t, 0.08 * i, 0.3, notes[i], 0.4f);
  pad(t, 0.0, 0.6, 72, 0.15f, 3000);
  echo(t, 0.12, 0.25f, 0.2f);
  return finish(t, 0.7f, 200);
}

Sound tone(double seconds, double hz, double release_s) {
  Track t(samples_for(seconds), false);
  for (std::size_t i = 0; i < t.size(); ++i) {
    double x = static_cast<double>(i) / kRate;
    double env = std::min(1.0, x / 0.004) * std::min(1.0, (seconds - x) / release_s);
    t.s[i] = static_cast<float>(
        (std::sin(kTau * hz * x) + 0.25 * std::sin(kTau * 2 * hz * x) + 0.1 * std::sin(kTau * 3 * hz * x)) * env);
  }
  return finish(t, 0.7f, 5);
}

Sound horn() {
  Track t(samples_for(0.6), false);
  Svf f;
  double ph1 = 0, ph2 = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double x = static_cast<double>(i) / kRate;
    ph1 += 415 / kRate, ph2 += 522 / kRate;
    ph1 -= std::floor(ph1), ph2 -= std::floor(ph2);
    double a = (ph1 < 0.5 ? 1 : -1) + 0.0, b = (ph2 < 0.5 ? 1 : -1) + 0.0;
    f.step(0.5 * (a + b), 2200, 0.9);
    double env = std::min(1.0, x / 0.012) * std::min(1.0, (0.6 - x) / 0.06);
    t.s[i] = static_cast<float>(std::tanh(1.6 * f.low) * env);
  }
  return finish(t, 0.75f, 10);
}

// A crowd by the road cheering: a murmur of band-passed noise that swells, a dozen voices calling
// out on their own pitches (a sawtooth through two vowel formants, with a wobble), and claps.
Sound crowd() {
  const double len = 2.6;
  Track t(samples_for(len), false);
  Noise noise(51);
  Svf murmur_lo, murmur_hi;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double x = static_cast<double>(i) / kRate;
    double swell = std::min(1.0, x / 0.5) * std::min(1.0, (len - x) / 0.9);
    double n = noise.next();
    murmur_lo.step(n, 650, 1.4);
    murmur_hi.step(n, 1900, 2.2);
    t.s[i] = static_cast<float>((0.9 * murmur_lo.band + 0.5 * murmur_hi.band) * swell * 0.6);
  }
  Noise pick(52);
  for (int v = 0; v < 12; ++v) {
    double at = 0.15 + 1.5 * (pick.next() + 1) / 2, dur = 0.45 + 0.4 * (pick.next() + 1) / 2;
    double hz = 170 + 170 * (pick.next() + 1) / 2, f1 = 600 + 250 * pick.next(), wob = 5 + 2 * pick.next();
    Svf a, b;
    double phase = 0;
    std::size_t from = samples_for(at), to = std::min(t.size(), samples_for(at + dur));
    for (std::size_t i = from; i < to; ++i) {
      double x = static_cast<double>(i - from) / kRate;
      // A call rises, then falls away.
      double f0 = hz * (1 + 0.12 * std::sin(kTau / 2 * x / dur)) * (1 + 0.015 * std::sin(kTau * wob * x));
      phase += f0 / kRate;
      phase -= std::floor(phase);
      double saw = 2 * phase - 1;
      a.step(saw, f1, 4);
      b.step(saw, 1200 + f1, 5);
      double env = std::min(1.0, x / 0.05) * std::min(1.0, (dur - x) / 0.2);
      t.s[i] += static_cast<float>((a.band + 0.6 * b.band) * env * 0.22);
    }
  }
  for (int c = 0; c < 26; ++c) {
    double at = 0.3 + 1.9 * (pick.next() + 1) / 2;
    Svf f;
    std::size_t from = samples_for(at), to = std::min(t.size(), samples_for(at + 0.03));
    for (std::size_t i = from; i < to; ++i) {
      double x = static_cast<double>(i - from) / kRate;
      f.step(noise.next(), 1500, 1.5);
      t.s[i] += static_cast<float>(f.band * std::exp(-x * 160) * 0.7);
    }
  }
  return finish(t, 0.7f, 20);
}

// Firing pulses and harmonics of an engine turning at `f0` Hz (the firing rate).
double engine_voice(double t, double phase, double f0_now, const std::vector<float>& rumble, std::size_t i) {
  double x = 0;
  static const double amps[] = {1.0, 0.7, 0.55, 0.4, 0.3, 0.22, 0.16, 0.12, 0.09, 0.07};
  static const double phases[] = {0.0, 1.3, 2.1, 0.7, 2.9, 1.9, 0.4, 2.5, 1.1, 3.0};
  for (int k = 1; k <= 10; ++k) {
    if (f0_now * k > 4000) break;
    x += amps[k - 1] * std::sin(kTau * k * phase + phases[k - 1]);
  }
  // Each firing swells in over a few milliseconds and dies away; a hard edge would buzz.
  double frac = phase + 0.5 - std::floor(phase + 0.5);
  const double attack = 0.1;
  double pulse = frac < attack ? frac / attack : std::exp(-(frac - attack) * 5);
  (void)t;
  return 0.22 * x * (0.65 + 0.35 * pulse) + 2.8 * rumble[i % rumble.size()] * pulse;
}

Sound engine_start() {
  const double len = 1.6, catch_at = 0.85;
  Track t(samples_for(len), false);
  std::vector<float> rumble = periodic_noise(t.size(), 320, 33);
  Noise noise(34);
  Svf whine;
  double phase = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double x = static_cast<double>(i) / kRate;
    double v = 0;
    if (x < catch_at + 0.05) {
      // Starter motor: a whine chopped by the compression strokes.
      double chug = 0.5 + 0.5 * std::sin(kTau * 7.5 * x);
      whine.step(noise.next(), 900, 2);
      v += (0.5 * std::sin(kTau * 140 * x) + 0.6 * whine.band) * (0.3 + 0.7 * chug * chug) *
           std::min(1.0, (catch_at + 0.05 - x) / 0.05);
    }
    if (x >= catch_at) {
      double u = x - catch_at;
      double f0 = 32 + 40 * std::exp(-u * 3.5) * std::min(1.0, u / 0.12);  // flare, then idle
      phase += f0 / kRate;
      v += std::tanh(1.5 * engine_voice(x, phase, f0, rumble, i)) * std::min(1.0, u / 0.03);
    }
    t.s[i] = static_cast<float>(v);
  }
  return finish(t, 0.8f, 300);
}

Sound crash() {
  Track t(samples_for(0.8), false);
  kick(t, 0, 1.0f);
  Noise noise(51);
  Svf f;
  const double partials[] = {1230, 1870, 2710, 3390, 4480};
  for (std::size_t i = 0; i < t.size(); ++i) {
    double x = static_cast<double>(i) / kRate;
    f.step(noise.next(), 1500, 0.8);
    double rattle = 0;
    for (int k = 0; k < 5; ++k) rattle += std::sin(kTau * partials[k] * x + k) * std::exp(-x * (9 + 3 * k));
    t.s[i] += static_cast<float>(1.4 * f.low * std::exp(-x * 6) + 0.18 * rattle);
  }
  return finish(t, 0.85f, 120);
}

Sound splash() {
  Track t(samples_for(1.8), false);
  Svf f;
  double ph = 0;
  for (std::size_t i = 0; i < samples_for(0.6); ++i) {
    double x = static_cast<double>(i) / kRate;
    double dt = midi_hz(48 + 24 * x / 0.6) / kRate;
    ph += dt;
    ph -= std::floor(ph);
    f.step(2 * ph - 1 - poly_blep(ph, dt), 300 + 4000 * x / 0.6, 2);
    t.s[i] += static_cast<float>(0.3 * f.low * (x / 0.6));
  }
  for (double n : {72.0, 76.0, 79.0, 86.0}) bell(t, 0.6, 0.5, n, 0.22f);
  pad(t, 0.6, 0.8, 60, 0.3f, 2500);
  pad(t, 0.6, 0.8, 67, 0.2f, 2500);
  echo(t, 0.15, 0.3f, 0.25f);
  Track hits(t.size(), false);
  kick(hits, 0.6, 0.5f);
  hat(hits, 0.6, 0.3f, 0.3, 9);
  t.mix(hits, 1.0f);
  return finish(t, 0.75f, 300);
}

// A light knock: a kerb, a cone, a scrape against a car.
Sound bump() {
  Track t(samples_for(0.35), false);
  kick(t, 0, 0.7f);
  Noise noise(61);
  Svf f;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double x = static_cast<double>(i) / kRate;
    f.step(noise.next(), 700, 0.9);
    t.s[i] += static_cast<float>(0.9 * f.low * std::exp(-x * 14));
  }
  return finish(t, 0.75f, 60);
}

}  // namespace

Sound tyre_squeal() {
  // Rubber chatter: a whine near 1 kHz that wobbles 8 times a second, with hiss under it. Every
  // rate divides the second, so the loop closes without a click.
  const std::size_t n = samples_for(1.0);
  Track t(n, true);
  Noise noise(71);
  std::vector<float> white(n);
  for (float& v : white) v = noise.next();
  Svf hiss;
  // The same noise round the circle twice: the filter settles in the first pass, so the second
  // one's end leads into its start.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < n; ++i) {
      double x = static_cast<double>(i) / kRate;
      hiss.step(white[i], 2600, 1.5);
      double wobble = std::sin(kTau * 8 * x);
      double phase = 940 * x + 9.0 / (kTau * 8) * -std::cos(kTau * 8 * x);
      double whine = std::sin(kTau * phase) + 0.35 * std::sin(2 * kTau * phase);
      t.s[i] = static_cast<float>((0.6 + 0.25 * wobble) * whine * 0.6 + 0.5 * hiss.band);
    }
  return finish(t, 0.7f, 0);
}

Sound engine_loop() {
  // Every part repeats a whole number of times per second, so the second loops exactly.
  const std::size_t n = samples_for(1.0);
  const double f0 = 32;  // firing rate at idle, Hz
  Track t(n, true);
  std::vector<float> rumble = periodic_noise(n, 320, 3);
  for (std::size_t i = 0; i < n; ++i) {
    double x = static_cast<double>(i) / kRate;
    double v = engine_voice(x, f0 * x, f0, rumble, i);
    // A lopsided idle: two slow wobbles that divide the second evenly.
    v *= 1 + 0.12 * std::sin(kTau * 16 * x) + 0.08 * std::sin(kTau * 4 * x + 1);
    t.s[i] = static_cast<float>(std::tanh(1.5 * v));
  }
  return finish(t, 0.8f, 0);
}

Sound siren() {
  // One wail up and down per loop; the mean pitch times the length is a whole number of cycles,
  // so the phase closes at the seam.
  const double len = 2.4, lo = 600, hi = 1400;
  const std::size_t n = samples_for(len);
  Track t(n, true);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double u = static_cast<double>(i) / static_cast<double>(n);
    double f = lo + (hi - lo) * (0.5 - 0.5 * std::cos(kTau * u));
    double p = kTau * phase;
    t.s[i] = static_cast<float>(std::sin(p) + 0.3 * std::sin(3 * p) + 0.12 * std::sin(5 * p));
    phase += f / kRate;
    phase -= std::floor(phase);
  }
  echo(t, 0.11, 0.3f, 0.3f);
  return finish(t, 0.7f, 0);
}

// Every sound the game plays, by name: the table the audio device preloads.
//
//   name           what                                              length    loops
//   engine_loop    engine rumble at idle; pitch it up with the revs  1 s       yes
//   siren          police wail                                       2.4 s     yes
//   tyre_squeal    tyres sliding; pitch and level follow the slip    1 s       yes
//   menu_music     calm pop loop, 100 BPM, pads, pluck, bass, drums  19.2 s    yes
//   drive_music    energetic loop, 140 BPM, driving bass, lead       27.4 s    yes
//   click          UI button tick                                    0.06 s
//   typing         soft key tick for letters typed on screen         0.04 s
//   coin           two-note coin pick-up                             0.5 s
//   whoosh         swept noise for panels and passing cars           0.7 s
//   finish_jingle  fanfare when a mission is complete                2.4 s
//   fail           falling "wah-wah" when a mission is failed        1.6 s
//   thanks         bright chime arpeggio (rating thanks)             1.2 s
//   beep / go      countdown tick and the start signal               0.18 / 0.5 s
//   horn           car horn                                          0.6 s
//   crowd          spectators cheering and clapping by the road       2.6 s
//   engine_start   starter motor cranking, then the engine catches   1.6 s
//   crash          thump and rattle of a collision                   0.8 s
//   bump           light knock of a small impact                     0.35 s
//   splash         logo sting for the splash screen                  1.8 s
const bool kSoundsAdded = [] {
  const std::pair<std::string_view, std::function<Sound()>> table[] = {
      {"engine_loop", engine_loop},
      {"siren", siren},
      {"tyre_squeal", tyre_squeal},
      {"menu_music", menu_music},
      {"drive_music", drive_music},
      {"click", click},
      {"typing", typing},
      {"coin", coin},
      {"whoosh", whoosh},
      {"finish_jingle", finish_jingle},
      {"fail", fail},
      {"thanks", thanks},
      {"beep", [] { return tone(0.18, 880, 0.04); }},
      {"go", [] { return tone(0.5, 1760, 0.2); }},
      {"horn", horn},
      {"crowd", crowd},
      {"engine_start", engine_start},
      {"crash", crash},
      {"bump", bump},
      {"splash", splash}};
  for (const auto& [name, make] : table) add_sound(name, make);
  return true;
}();

}  // namespace art
