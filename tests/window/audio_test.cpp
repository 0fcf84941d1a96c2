// The OpenAL device really plays what the engine's audio sources play, at the gain the master
// volume gives. OpenAL Soft's wave-file back end stands in for a sound card, so the test needs
// none and can listen to what was played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/components/audio.h"
#include "engine/window/audio_device.h"

namespace fs = std::filesystem;
using namespace engine;

namespace test_window {
namespace {

// Root mean square of a WAV file's samples, 0..1 (16-bit PCM or 32-bit float, plain or extensible).
double wav_rms(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44) return -1;
  int bits = 16, format = 1;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
      std::uint16_t f = 0, b = 0;
      std::memcpy(&f, &bytes[at + 8], 2);
      std::memcpy(&b, &bytes[at + 22], 2);
      // WAVE_FORMAT_EXTENSIBLE keeps the real format at the start of its sub-format GUID.
      if (f == 0xFFFE && size >= 26) std::memcpy(&f, &bytes[at + 8 + 24], 2);
      format = f, bits = b;
    }
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      std::size_t begin = at + 8, end = std::min<std::size_t>(bytes.size(), begin + size);
      double sum = 0;
      std::size_t n = 0;
      for (std::size_t i = begin; i + bits / 8 <= end; i += bits / 8, ++n) {
        double v = 0;
        if (bits == 16) {
          std::int16_t s;
          std::memcpy(&s, &bytes[i], 2);
          v = s / 32768.0;
        } else if (bits == 32 && format == 3) {
          float s;
          std::memcpy(&s, &bytes[i], 4);
          v = s;
        }
        sum += v * v;
      }
      return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
    }
    at += 8 + size + (size & 1);
  }
  return -1;
}

class AudioDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("citydrive-audio-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // OpenAL Soft reads its configuration once, at the first device: point it at the wave writer.
    std::ofstream(dir_ / "alsoft.conf") << "[general]\ndrivers=wave\n[wave]\nfile=" << (dir_ / "out.wav").string() << "\n";
    setenv("ALSOFT_CONF", (dir_ / "alsoft.conf").c_str(), 1);
    window::register_generated_clips();
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!std::getenv("KEEP_AUDIO")) fs::remove_all(dir_, ec);
  }

  // Plays `clip` on a source for `seconds` of real time with the given master volume and returns
  // how loud the device's output was.
  double play(const std::string& clip, double master, double seconds) {
    auto device = window::AudioDevice::open();
    if (!device) return -2;
    {
      World world;
      world.master_volume = master;
      set_audio_output(world, device.get());
      auto* source = world.create_object("Speaker")->add<AudioSource>();
      source->clip = clip;
      world.frame(0.0);
      device->update(world.master_volume);
      source->play();
      EXPECT_TRUE(source->is_playing());
      EXPECT_EQ(device->playing(), 1u);
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      source->stop();
      EXPECT_EQ(device->playing(), 0u);
      set_audio_output(world, nullptr);
    }
    device.reset();  // closes the file
    return wav_rms(dir_ / "out.wav");
  }

  static fs::path dir_;
};

fs::path AudioDeviceTest::dir_;

TEST_F(AudioDeviceTest, SourcesPlayThroughTheDeviceAtTheMasterVolume) {
  double loud = play("menu_music", 1.0, 0.5);
  ASSERT_NE(loud, -2) << "OpenAL could not open its wave-file device";
  ASSERT_GE(loud, 0) << "no readable output file";
  EXPECT_GT(loud, 0.01) << "the music was heard";
  double muted = play("menu_music", 0.0, 0.5);
  EXPECT_LT(muted, 0.0005) << "master volume 0 silences the listener";
  double half = play("menu_music", 0.25, 0.5);
  EXPECT_GT(half, muted);
  EXPECT_LT(half, loud * 0.6) << "a quarter of the master volume is clearly quieter";
}

TEST_F(AudioDeviceTest, UnknownClipStaysSilentWithoutAVoice) {
  auto device = window::AudioDevice::open();
  ASSERT_TRUE(device);
  World world;
  set_audio_output(world, device.get());
  auto* source = world.create_object("Speaker")->add<AudioSource>();
  source->clip = "no_such_sound";
  world.frame(0.0);
  source->play();
  EXPECT_EQ(device->playing(), 0u);
  set_audio_output(world, nullptr);
}

}  // namespace
}  // namespace test_window
