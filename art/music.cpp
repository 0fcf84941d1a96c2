// The two music loops. Both are a whole number of bars at a tempo whose beat is a whole number of
// samples, and are rendered on wrapping tracks, so notes and echoes ringing past the end carry on
// at the start and the loop has no seam.
#include <algorithm>
#include <array>

#include "art/sounds.h"
#include "engine/gen/synth.h"

namespace art {

using namespace engine;
using namespace engine::gen;
using namespace engine::gen::synth;

namespace {

struct Chord {
  std::array<double, 3> voicing;  // midi notes around middle C
  double root;                    // bass note
};

struct Note {
  double beat, midi, beats;
};

// Normalise the mix, round off its peaks gently, and make it a looping sound.
Sound master(Track& mix, float drive) {
  float peak = 0;
  for (float v : mix.s) peak = std::max(peak, std::fabs(v));
  if (peak > 0)
    for (float& v : mix.s) v = std::tanh(drive * v / peak) / std::tanh(drive);
  return finish(mix, 0.85f, 0);
}

// Ducks a bus after every beat, the pumping feel of dance music.
void pump(Track& t, double beat_s, double depth) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    double since = std::fmod(static_cast<double>(i) / kRate, beat_s);
    t.s[i] *= static_cast<float>(1 - depth * std::exp(-since * 9));
  }
}

}  // namespace

Sound menu_music() {
  const double beat = 0.6;  // 100 BPM, 26460 samples a beat
  const int bars = 8;
  const std::size_t n = static_cast<std::size_t>(std::llround(bars * 4 * beat * kRate));
  const Chord C{{60, 64, 67}, 36}, G{{59, 62, 67}, 43}, Am{{60, 64, 69}, 45}, F{{60, 65, 69}, 41};
  const Chord song[bars] = {C, G, Am, F, C, G, F, G};
  Track drums(n, true), harmony(n, true), sparkle(n, true), low(n, true);

  for (int bar = 0; bar < bars; ++bar) {
    const Chord& ch = song[bar];
    double t0 = bar * 4 * beat;
    for (double v : ch.voicing) pad(harmony, t0, 4 * beat - 0.05, v, 0.16f, 1400);
    bass(low, t0, 0.9 * beat, ch.root, 0.5f, 0.35);
    bass(low, t0 + 1.5 * beat, 0.4 * beat, ch.root, 0.35f, 0.3);
    bass(low, t0 + 2 * beat, 0.9 * beat, ch.root, 0.45f, 0.35);
    bass(low, t0 + 3.5 * beat, 0.4 * beat, ch.root + (bar % 2 ? 7 : 12), 0.35f, 0.3);
    const int arp[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    for (int k = 0; k < 8; ++k) {
      double note = arp[k] == 3 ? ch.voicing[0] + 12 : ch.voicing[static_cast<std::size_t>(arp[k])];
      pluck(sparkle, t0 + k * beat / 2, note + 12, k % 2 ? 0.1f : 0.14f, 0.35, static_cast<uint32_t>(bar * 8 + k));
    }
    kick(drums, t0, 0.8f);
    kick(drums, t0 + 2 * beat, 0.7f);
    if (bar % 2) kick(drums, t0 + 2.5 * beat, 0.45f);
    snare(drums, t0 + beat, 0.3f, static_cast<uint32_t>(100 + bar));
    snare(drums, t0 + 3 * beat, 0.3f, static_cast<uint32_t>(200 + bar));
    for (int k = 0; k < 8; ++k)
      hat(drums, t0 + k * beat / 2, k % 2 ? 0.14f : 0.09f, 0.035, static_cast<uint32_t>(300 + bar * 8 + k));
  }
  // A fill into the top of the loop.
  for (int k = 0; k < 4; ++k)
    snare(drums, (7 * 4 + 3 + k * 0.25) * beat, 0.12f + 0.05f * k, static_cast<uint32_t>(400 + k));

  // Bell melody over the second half.
  const Note melody[] = {{16, 76, 1},     {17, 79, 0.5}, {17.5, 81, 0.5}, {18, 79, 1}, {19, 76, 1},   {20, 74, 1.5},
                         {21.5, 72, 0.5}, {22, 74, 1},   {23, 79, 1},     {24, 81, 1}, {25, 79, 0.5}, {25.5, 77, 0.5},
                         {26, 76, 1},     {27, 72, 1},   {28, 74, 2},     {30, 71, 1}, {31, 74, 1}};
  for (const Note& m : melody) bell(sparkle, m.beat * beat, m.beats * beat, m.midi, 0.2f);
  echo(sparkle, 0.75 * beat, 0.32f, 0.3f);

  Track mix(n, true);
  // Balanced by ear and by level: drums behind, the chords and the pluck up front.
  mix.mix(drums, 0.5f);
  mix.mix(harmony, 0.9f);
  mix.mix(sparkle, 0.9f);
  mix.mix(low, 0.75f);
  return master(mix, 1.4f);
}

Sound drive_music() {
  const double beat = 60.0 / 140;  // 18900 samples a beat
  const int bars = 16;
  const std::size_t n = static_cast<std::size_t>(std::llround(bars * 4 * beat * kRate));
  const Chord Am{{57, 60, 64}, 45}, F{{57, 60, 65}, 41}, C{{55, 60, 64}, 48}, G{{55, 59, 62}, 43};
  const Chord cycle[4] = {Am, F, C, G};
  Track drums(n, true), stabs(n, true), arps(n, true), low(n, true), leads(n, true);

  for (int bar = 0; bar < bars; ++bar) {
    const Chord& ch = cycle[bar % 4];
    double t0 = bar * 4 * beat;
    bool second_half = bar >= 8;
    for (int k = 0; k < 8; ++k) {
      double note = ch.root - 12 + (k % 2 ? 12 : 0);
      bass(low, t0 + k * beat / 2, beat * 0.42, note, k % 2 ? 0.38f : 0.48f, 0.85);
    }
    for (int b = 0; b < 4; ++b) {
      kick(drums, t0 + b * beat, 0.9f);
      for (double v : ch.voicing) pad(stabs, t0 + (b + 0.5) * beat, 0.12, v + 12, 0.1f, 2600, 0.005, 0.1);
    }
    snare(drums, t0 + beat, 0.5f, static_cast<uint32_t>(500 + bar));
    snare(drums, t0 + 3 * beat, 0.5f, static_cast<uint32_t>(600 + bar));
    int steps = second_half ? 16 : 8;
    for (int k = 0; k < steps; ++k) {
      bool off = steps == 8 ? k % 2 == 1 : k % 4 == 2;  // open hat on the off-beat eighths
      hat(drums, t0 + k * 4 * beat / steps, off ? 0.2f : 0.09f, off ? 0.07 : 0.025,
          static_cast<uint32_t>(700 + bar * 16 + k));
    }
    if (bar % 8 == 0) hat(drums, t0, 0.3f, 0.45, static_cast<uint32_t>(900 + bar));  // crash
    if (bar % 8 == 7)
      for (int k = 0; k < 4; ++k)
        snare(drums, t0 + (3 + k * 0.25) * beat, 0.18f + 0.08f * k, static_cast<uint32_t>(950 + bar * 4 + k));
    if (bar >= 2) {
      const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
      for (int k = 0; k < 16; ++k) {
        double note = ch.voicing[static_cast<std::size_t>(arp[k % 8])] + (k >= 8 ? 24 : 12);
        pluck(arps, t0 + k * beat / 4, note, second_half ? 0.06f : 0.1f, 0.16, static_cast<uint32_t>(bar * 16 + k));
      }
    }
  }

  // The hook, twice over the second half.
  const Note hook[] = {{0, 76, 0.5}, {0.5, 76, 0.5}, {1, 79, 0.5},    {1.5, 76, 0.5},   {2, 74, 0.5},
                       {2.5, 72, 1}, {3.5, 74, 0.5}, {4, 72, 0.75},   {4.75, 69, 0.75}, {5.5, 72, 0.5},
                       {6, 74, 1},   {7, 72, 0.5},   {7.5, 69, 0.5},  {8, 67, 0.5},     {8.5, 72, 0.5},
                       {9, 76, 1},   {10, 74, 0.5},  {10.5, 72, 0.5}, {11, 74, 1},      {12, 71, 1},
                       {13, 74, 1},  {14, 79, 1.5},  {15.5, 74, 0.5}};
  for (int rep = 0; rep < 2; ++rep)
    for (const Note& m : hook) lead(leads, (32 + rep * 16 + m.beat) * beat, m.beats * beat * 0.92, m.midi, 0.26f);
  echo(leads, 0.75 * beat, 0.35f, 0.3f);
  echo(arps, 0.75 * beat, 0.3f, 0.25f);
  pump(stabs, beat, 0.6);
  pump(arps, beat, 0.45);
  pump(low, beat, 0.35);

  Track mix(n, true);
  mix.mix(drums, 0.5f);
  mix.mix(stabs, 2.5f);
  mix.mix(arps, 1.2f);
  mix.mix(low, 0.8f);
  mix.mix(leads, 0.7f);
  return master(mix, 1.6f);
}

}  // namespace art
