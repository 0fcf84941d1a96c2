// The real game window under a display (Xvfb when there is none): the showcase scene loads, a
// console script takes a screenshot, and the picture shows the widgets where the 1280x720 layout
// puts them; pressing a covered button reports what covers it; without a sound device the start
// says so in one line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace test_window {
namespace {

bool on_path(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct GameRun {
  int status = -1;
  std::string out, err;
};

class ShowcaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
      if (!on_path("xvfb-run")) GTEST_SKIP() << "no DISPLAY and no xvfb-run: the window test needs a display";
      prefix_ = "xvfb-run -a -s '-screen 0 1280x720x24' ";
    }
    binary_ = fs::canonical("/proc/self/exe").parent_path().parent_path() / "app" / "citydrive";
    ASSERT_TRUE(fs::exists(binary_)) << "the game is not built at " << binary_;
    dir_ = fs::temp_directory_path() / ("citydrive-window-test-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // `env` goes before the command: variables for the game, as "A=1 B=2 " or "env -u A B=2 ".
  GameRun run_script(const std::string& script, const std::string& env = "") {
    fs::path file = dir_ / "run.scn";
    std::ofstream(file) << script;
    // A game that hangs (a stuck driver, the leak checker under load) fails the test after two
    // minutes instead of holding the suite.
    // The leak checker's stop-the-world pass sometimes crashes on the software GL driver's threads
    // at exit ("Tracer caught signal 11"), failing a run that did nothing wrong. Leaks are checked
    // by the headless runs, which share every line above the window and the renderer.
    std::string cmd = "CITYDRIVE_SCENE=dev/showcase ASAN_OPTIONS=detect_leaks=0 " + env + prefix_ + "timeout -k 10 120 '" + binary_.string() +
                      "' --content '" CITYDRIVE_SOURCE_DIR "/content' --data-dir '" + (dir_ / "data").string() +
                      "' --script '" + file.string() + "' >'" + (dir_ / "out.txt").string() + "' 2>'" +
                      (dir_ / "err.txt").string() + "'";
    GameRun r;
    // xvfb-run -a can lose the race for a display number to a server starting beside it; a
    // fresh attempt picks another.
    for (int attempt = 0; attempt < 3; ++attempt) {
      int raw = std::system(cmd.c_str());
      r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      r.out = read_file(dir_ / "out.txt");
      r.err = read_file(dir_ / "err.txt");
      // On a loaded machine the new server may not take connections at once either.
      bool no_server = r.err.find("xvfb-run: error") != std::string::npos || r.err.find("no display found") != std::string::npos;
      if (prefix_.empty() || !no_server) break;
    }
    return r;
  }

  std::string prefix_;
  fs::path binary_, dir_;
};

struct Png {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * w + x) * 4]; }
};

Png load_png(const fs::path& p) {
  Png png;
  int n = 0;
  unsigned char* data = stbi_load(p.string().c_str(), &png.w, &png.h, &n, 4);
  if (data) {
    png.rgba.assign(data, data + static_cast<std::size_t>(png.w) * png.h * 4);
    stbi_image_free(data);
  }
  return png;
}

TEST_F(ShowcaseTest, ScreenshotShowsWidgetsWhereTheLayoutPutsThem) {
  fs::path shot = dir_ / "showcase.png";
  GameRun r = run_script("frames 3\nscreenshot " + shot.string() + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  Png png = load_png(shot);
  ASSERT_GT(png.w, 0) << "no readable PNG at " << shot;

  // Not blank: a rendered city and UI have thousands of colours.
  std::set<std::uint32_t> colours;
  for (int y = 0; y < png.h; y += 3)
    for (int x = 0; x < png.w; x += 3) {
      const unsigned char* p = png.at(x, y);
      colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
    }
  EXPECT_GT(colours.size(), 2000u);

  // Reference layout (1280x720, scaled by height; left-anchored widgets keep their x, centred ones
  // move with the middle of the screen).
  float k = static_cast<float>(png.h) / 720.0f;
  auto left = [&](float x, float y) { return png.at(static_cast<int>(x * k), static_cast<int>(y * k)); };
  auto centre = [&](float x, float y) {
    return png.at(static_cast<int>(png.w / 2.0f + (x - 640) * k), static_cast<int>(y * k));
  };
  struct Probe {
    const char* what;
    const unsigned char* px;
    int r, g, b, tolerance;
  } probes[] = {
      // Mission card: fuel bar at (108, 380) 150x20, filled 68% from the left in (0.3, 0.9, 0.4).
      {"fuel bar, filled part", left(150, 390), 77, 230, 102, 12},
      // Nitro gauge at (46, 416) 26x80, filled 45% from the bottom in (0.25, 0.75, 1).
      {"nitro gauge, filled part", left(59, 485), 64, 191, 255, 12},
  };
  for (const Probe& p : probes) {
    EXPECT_NEAR(p.px[0], p.r, p.tolerance) << p.what;
    EXPECT_NEAR(p.px[1], p.g, p.tolerance) << p.what;
    EXPECT_NEAR(p.px[2], p.b, p.tolerance) << p.what;
  }
  const unsigned char* fuel_empty = left(240, 390);
  EXPECT_LT(fuel_empty[1], 100) << "fuel bar beyond 68% is the dark track";
  const unsigned char* nitro_empty = left(59, 430);
  EXPECT_LT(nitro_empty[2], 120) << "nitro gauge above 45% is the dark track";
  // The PLAY pill (510..770 x 608..692) is green left of its label.
  const unsigned char* play = centre(548, 655);
  EXPECT_GT(play[1], play[0] + 40);
  EXPECT_GT(play[1], play[2] + 40);
}

TEST_F(ShowcaseTest, PressOnACoveredButtonNamesWhatCoversIt) {
  GameRun r = run_script("frames 2\npress /Canvas/PlayButton\npress /Canvas/SettingsPanel/Bonus\necho not reached\n");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("/Canvas/SettingsPanel/Bonus is covered"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("goes to /Canvas/SettingsPanel/Ribbon"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("not reached"), std::string::npos);
}

TEST_F(ShowcaseTest, NoSoundDeviceIsOneLineAtStart) {
  // OpenAL Soft on ALSA alone, and ALSA on a card that is not there: a machine without sound,
  // whatever this one has. Left to themselves the two libraries print nine lines.
  fs::path conf = dir_ / "alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers=alsa\n";
  GameRun r = run_script("frames 2\n", "env -u ALSOFT_LOGLEVEL ALSOFT_CONF='" + conf.string() +
                                            "' ALSA_CARD=citydrive-no-such-card ");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> about_sound;
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"alsa", "al lib", "alsoft", "openal", "audio", "sound"})
      if (lower.find(word) != std::string::npos) {
        about_sound.push_back(line);
        break;
      }
  }
  ASSERT_EQ(about_sound.size(), 1u) << r.err;
  EXPECT_NE(about_sound[0].find("no output device"), std::string::npos) << about_sound[0];
}

}  // namespace
}  // namespace test_window
