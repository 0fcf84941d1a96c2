/*
 * Runs argument lists through parse_options, whose result carries an error text beside the parsed
 * options. An empty error marks a command line that can run. The first test reads the mode and
 * fields of accepted lines; the second is a table of refused lines with their exact messages, so
 * rewording a message means changing its row too.
 */
#include <gtest/gtest.h>

#include "app/options.h"

using app::Options;
using app::parse_options;

namespace {

TEST(Options, CommandLinesThatRun) {
  {
    auto p = parse_options({});
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.mode, Options::Mode::windowed) << "a window by default";
  }
  {
    auto p = parse_options({"--headless", "--content", "c", "--data-dir", "d", "--net", "offline", "--script",
                            "s.scn", "--dt", "0.02", "--ads", "rewarded", "close", "--quiet"});
    // An assertion, not an expectation: it leaves the test on a parse error, before dt is
    // dereferenced below, which must hold a value by then.
    ASSERT_EQ(p.error, "");
    const Options& o = p.options;
    EXPECT_EQ(o.mode, Options::Mode::headless);
    EXPECT_EQ(o.content_dir, "c");
    EXPECT_EQ(o.data_dir, "d");
    EXPECT_EQ(o.online, false);
    EXPECT_EQ(o.script, "s.scn");
    EXPECT_DOUBLE_EQ(*o.dt, 0.02);
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(o.ads.size(), 1u);
    EXPECT_EQ(o.ads[0], (std::pair<std::string, std::string>{"rewarded", "close"}));
    EXPECT_TRUE(o.quiet);
  }
  {
    auto p = parse_options({"--headless", "--console", "--net", "online"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.console);
    EXPECT_EQ(p.options.online, true);
  }
  {
    // Once prefs is seen, the words after it are collected without the word prefs itself, yet a
    // later --data-dir is still taken as an option. "-x y" starts with a dash and must stay a
    // value instead of being refused as an unknown option.
    auto p = parse_options({"--data-dir", "d", "prefs", "set", "Name", "string", "-x y", "--data-dir", "e"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.mode, Options::Mode::prefs);
    EXPECT_EQ(p.options.prefs_args, (std::vector<std::string>{"set", "Name", "string", "-x y"}));
    EXPECT_EQ(p.options.data_dir, "e") << "the last --data-dir wins";
  }
  EXPECT_EQ(parse_options({"--check-scenes", "--content", "c"}).options.mode, Options::Mode::check_scenes);
  // --bogus alone is an error in the table below, but here --help still decides the mode.
  EXPECT_EQ(parse_options({"--headless", "--bogus", "--help"}).options.mode, Options::Mode::help)
      << "help wins over whatever came before it";
  EXPECT_EQ(parse_options({"--headless", "--frames", "30"}).options.frames, 30);
  EXPECT_EQ(parse_options({"--frames", "30"}).error, "") << "a window may stop after N frames too";
  {
    auto p = parse_options({"--write-icon", "64", "icon.png"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.mode, Options::Mode::write_icon);
    EXPECT_EQ(p.options.icon_size, 64);
    EXPECT_EQ(p.options.icon_file, "icon.png");
  }
}

TEST(Options, CommandLinesThatCannotRunSayWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Rows about a bad --dt value also give --headless, since --dt is refused without it and the row
  // would then not isolate the value. 0 and 1e-300 are numbers below the 0.001 minimum while
  // "fast" is no number; they share one message, which repeats the word as typed.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--headless", "extra"}, "unexpected word extra"},
      {{"--headless", "--content"}, "--content needs a folder"},
      {{"--headless", "--net", "maybe"}, "--net is online or offline, not maybe"},
      {{"--headless", "--dt", "0"}, "--dt needs a step from 0.001 to 1 second, not 0"},
      {{"--headless", "--dt", "1e-300"}, "--dt needs a step from 0.001 to 1 second, not 1e-300"},
      {{"--headless", "--dt", "fast"}, "--dt needs a step from 0.001 to 1 second, not fast"},
      {{"--headless", "--frames", "-2"}, "--frames needs a whole number of 0 or more, not -2"},
      {{"--headless", "--ads", "banner", "ready"},
       "--ads banner ready: use interstitial ready|none or rewarded watch|close|unavailable"},
      {{"--headless", "--ads", "rewarded"}, "--ads needs an answer after rewarded"},
      {{"--headless", "--script", "a", "--console"}, "--script and --console cannot both be given"},
      {{"--headless", "--check-scenes"}, "--check-scenes cannot be combined with the other mode given"},
      {{"--check-scenes", "--script", "a"}, "--check-scenes runs no script"},
      {{"--check-scenes", "--data-dir", "d"}, "--check-scenes uses no --data-dir"},
      {{"prefs"}, "prefs needs list, get KEY, set KEY KIND VALUE or delete KEY"},
      {{"--content", "c", "prefs", "list"}, "prefs uses no --content"},
      {{"--dt", "0.1"}, "--dt is for --headless runs (a window runs on the wall clock)"},
      {{"--headless", "--script", "a", "--frames", "3"}, "--frames is for a run without a script"},
      {{"--console", "--frames", "3"}, "--frames is for a run without a script"},
      {{"--write-icon", "8", "i.png"}, "--write-icon needs a size of 16 to 1024 pixels, not 8"},
      {{"--write-icon", "64.5", "i.png"}, "--write-icon needs a size of 16 to 1024 pixels, not 64.5"},
      {{"--write-icon", "64"}, "--write-icon needs a file after the size"},
      {{"--write-icon", "64", "i.png", "--quiet"}, "--write-icon takes no other option"},
      {{"--headless", "--write-icon", "64", "i.png"}, "--write-icon cannot be combined with the other mode given"},
  };
  for (const Case& c : cases) {
    // The arguments are joined only to label a failure. The loop uses an expectation, so one wrong
    // message does not hide the rows after it.
    std::string line;
    for (auto& a : c.args) line += a + " ";
    EXPECT_EQ(parse_options(c.args).error, c.error) << line;
  }
}

}  // namespace
