/*
 * Registers sounds under a name to check that they are synthesised lazily, then writes one sound
 * to a temporary WAV file and decodes its bytes by hand to compare them with the source samples.
 */
#include "engine/gen/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace engine::gen;

TEST(Sound, NamedSoundsAreMadeOnDemandAndListedOnce) {
  int made = 0;
  // Both makers bump the same counter, so a final count of 1 together with sample value 2000 shows
  // that the replaced maker did not run.
  add_sound("test_blip", [&] {
    ++made;
    return Sound{44100, 1, {0, 1000, -1000, 0}, false};
  });
  add_sound("test_blip", [&] {
    ++made;
    return Sound{44100, 1, {0, 2000, -2000, 0}, false};
  });
  EXPECT_EQ(made, 0) << "nothing is synthesised before it is asked for";
  auto s = sound_by_name("test_blip");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->samples[1], 2000) << "the later sound of a name replaces the earlier";
  EXPECT_EQ(made, 1);
  EXPECT_EQ(std::count(sound_names().begin(), sound_names().end(), "test_blip"), 1);
  EXPECT_FALSE(sound_by_name("").has_value());
  EXPECT_FALSE(sound_by_name("kazoo").has_value());
}

TEST(Sound, WritesAReadableWav) {
  // Only the samples are filled in, so the header values checked below come from Sound's defaults:
  // one channel at 44100 Hz.
  Sound s;
  for (int i = 0; i < 1000; ++i) s.samples.push_back(static_cast<int16_t>((i * 37) % 20000 - 10000));
  auto path = (std::filesystem::temp_directory_path() / "citydrive_gen_test.wav").string();
  ASSERT_TRUE(write_wav(s, path));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  ASSERT_EQ(bytes.size(), 44 + s.samples.size() * 2);
  auto u32 = [&](std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
  };
  auto u16 = [&](std::size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(4), bytes.size() - 8);
  EXPECT_EQ(u16(20), 1);
  EXPECT_EQ(u16(22), 1);
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(u32(40), s.samples.size() * 2);
  // Samples follow the 44-byte header at 2 bytes each, so sample 100 starts at byte 244.
  EXPECT_EQ(int16_t(u16(44 + 200)), s.samples[100]);

  EXPECT_FALSE(write_wav(s, "/nonexistent-dir/x.wav"));
}
