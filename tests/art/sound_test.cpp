/*
 * Generates each listed sound once and measures its raw samples for length, level, clipping and
 * quiet ends. Looping sounds are also checked across the join from the last sample back to the
 * first. The first two tests share a cache, while the repeatability test goes round it to compare
 * two separate results.
 */
#include "art/sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace engine::gen;

namespace {

// Sounds are slow-ish to make under the sanitisers: make each once for the whole suite.
const Sound& get(const std::string& name) {
  static std::map<std::string, Sound> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    auto s = sound_by_name(name);
    // A name that gives no sound is stored as an empty Sound, so the failure surfaces in the
    // caller's own check of samples. The returned reference stays valid as more names are added,
    // since std::map does not move its elements.
    it = cache.emplace(name, s ? *s : Sound{}).first;
  }
  return it->second;
}

double rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

}  // namespace

TEST(ArtSound, EveryNamedSoundHasItsLengthAndLevel) {
  struct Case {
    const char* name;
    double seconds;
    bool loops;
  };
  const Case cases[] = {{"engine_loop", 1.0, true},
                        {"siren", 2.4, true},
                        {"tyre_squeal", 1.0, true},
                        {"menu_music", 19.2, true},
                        {"drive_music", 27.428, true},
                        {"click", 0.06, false},
                        {"typing", 0.04, false},
                        {"coin", 0.5, false},
                        {"whoosh", 0.7, false},
                        {"finish_jingle", 2.4, false},
                        {"fail", 1.6, false},
                        {"thanks", 1.2, false},
                        {"beep", 0.18, false},
                        {"go", 0.5, false},
                        {"horn", 0.6, false},
                        {"crowd", 2.6, false},
                        {"engine_start", 1.6, false},
                        {"crash", 0.8, false},
                        {"bump", 0.35, false},
                        {"splash", 1.8, false}};
  // Equal counts, together with finding each case in the list below, mean that a sound added to
  // the list without a case here fails the test.
  ASSERT_EQ(std::size(cases), sound_names().size()) << "every listed name has a case here";
  for (const Case& c : cases) EXPECT_NE(std::find(sound_names().begin(), sound_names().end(), c.name), sound_names().end()) << c.name;
  for (const Case& c : cases) {
    const Sound& s = get(c.name);
    ASSERT_FALSE(s.samples.empty()) << c.name;
    EXPECT_EQ(s.sample_rate, 44100) << c.name;
    EXPECT_EQ(s.channels, 1) << c.name;
    // The tolerance of 0.002 s is about 88 samples at 44100 Hz.
    EXPECT_NEAR(s.length_seconds(), c.seconds, 0.002) << c.name;
    EXPECT_EQ(s.loop_friendly, c.loops) << c.name;
    int16_t peak = 0;
    int at_limit = 0;
    for (int16_t v : s.samples) {
      peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
      // Counts samples at either end of the range; a single one fails the sound. -32768 has no
      // positive counterpart in int16_t and so cannot raise peak, but it is counted here.
      at_limit += v <= -32767 || v >= 32767;
    }
    EXPECT_EQ(at_limit, 0) << c.name << " clips";
    EXPECT_GT(peak, 8000) << c.name << " is too quiet";
    EXPECT_GT(rms(s.samples), 500) << c.name << " is (nearly) silent";
    if (!c.loops) {
      // One-shots start and stop at silence, so playing them never clicks.
      EXPECT_LT(std::abs(s.samples.front()), 330) << c.name;
      // 330 is about one percent of full scale.
      EXPECT_LT(std::abs(s.samples.back()), 330) << c.name;
    }
  }
  EXPECT_FALSE(sound_by_name("").has_value());
  EXPECT_FALSE(sound_by_name("kazoo").has_value());
}

TEST(ArtSound, LoopsJoinWithoutAClick) {
  for (const char* name : {"engine_loop", "siren", "tyre_squeal", "menu_music", "drive_music"}) {
    const std::vector<int16_t>& s = get(name).samples;
    ASSERT_GT(s.size(), 4u) << name;
    // The seam must look like any other point of the signal: its jump and its change of slope no
    // bigger than the largest inside the loop.
    int max_step = 0, max_bend = 0;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
      max_step = std::max(max_step, std::abs(s[i + 1] - s[i]));
      // The bend is the second difference: for 100, 200, 250 the step is 50 and the bend is 250 -
      // 400 + 100, or 50 in size.
      max_bend = std::max(max_bend, std::abs(s[i + 1] - 2 * s[i] + s[i - 1]));
    }
    std::size_t n = s.size();
    int seam_step = std::abs(s[0] - s[n - 1]);
    // Both seam bends treat the loop as a ring: this one is centred on the last sample, the next
    // on the first.
    int seam_bend_end = std::abs(s[0] - 2 * s[n - 1] + s[n - 2]);
    int seam_bend_start = std::abs(s[1] - 2 * s[0] + s[n - 1]);
    EXPECT_LE(seam_step, max_step) << name;
    EXPECT_LE(seam_bend_end, max_bend) << name;
    EXPECT_LE(seam_bend_start, max_bend) << name;
    // And closely: the sample after the end is predicted by the slope at the end.
    int predicted = 2 * s[n - 1] - s[n - 2];
    // With 300, 400 at the end the prediction is 500, so a first sample of 450 is off by 50. This
    // is the same quantity as seam_bend_end, held to a tighter limit of half the largest bend, but
    // never less than 200.
    EXPECT_LT(std::abs(predicted - s[0]), std::max(200, max_bend / 2)) << name;
  }
}

TEST(ArtSound, SameNameGivesTheSameSound) {
  // Calls the generator directly: get() would return the same cached object twice and prove
  // nothing.
  auto a = sound_by_name("coin"), b = sound_by_name("coin");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->samples, b->samples);
}
