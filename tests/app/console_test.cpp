/*
 * Runs console scripts against a small fixture game and compares the exit status, the printed
 * output and the exact error text. A typical test builds a host with make_host(), hands a script
 * to run() and reads the result, then looks at the host's world or services; the tests of files
 * and of input streams call run_script_file() or a Console directly. The status is 0 when all
 * expectations pass, 1 when an expectation or a wait fails and 2 when the script cannot go on.
 * Gadget::Levelno is static and outlives a host, so scripts set it as a marker that shows whether
 * a later line ran.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "app/console.h"
#include "app/console_file.h"
#include "adservice/ad_service.h"
#include "app/console_value.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/prefs_store.h"
#include "fixture.h"

using apptest::make_host;
using apptest::run;
using apptest::RunResult;

namespace {

// One pass through the common commands on the Menu scene, then on Play. The order matters, as
// later lines build on earlier ones: the count goes from 3 to 10 by `set` and to 15 by `add 5`,
// and the frame count goes from 2 to 3 by the press alone.
TEST(Console, APassingScriptDrivesAndChecksTheGame) {
  auto host = make_host();
  RunResult r = run(*host, R"(# a menu and a press
boot
frames 2
get scene
get @Gadget.count
expect scene == "Menu"
expect time.frame == 2
set @Gadget.count 10
call Gadget.add 5
expect @Gadget.count == 15
call Gadget.rename "new name"
expect @Gadget.label == "new name"
call @Gadget.ping
expect /Canvas/Panel.active == true
press /Canvas/Play
expect /Canvas/Panel.active == false
expect time.frame == 3          # a press is a tap and then its frame
place /Car0 at /Car2
expect /Car0.position == (0, 0, 20)
set /Car1.position /Stage/Box.position
expect /Car1.position == (1, 0, 0) 0.001
load Play
frames 1
expect scene == "Play"
expect /PlayRoot.exists == true
expect /Stage.exists == false
)");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The two `get` lines are the only ones that print; expectations that pass are silent.
  EXPECT_EQ(r.out, "scene = \"Menu\"\n@Gadget.count = 3\n");
}

TEST(Console, AFailedExpectationIsReportedAndTheRunGoesOn) {
  auto host = make_host();
  // The last expectation carries a tolerance of 0.1, and the box is 0.5 off in y, so it fails. The
  // second argument is the name that the messages put before the line number; without it they say
  // t.scn.
  RunResult r = run(*host, "boot\nframes 1\nexpect @Gadget.count == 4\nexpect @Gadget.label != \"hello\"\nset @Gadget.count 4\nexpect @Gadget.count == 4\nexpect /Stage/Box.position == (1, 0.5, 0) 0.1\n",
                    "menu.scn");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "menu.scn:3: expected @Gadget.count == 4, got 3\n"
            "menu.scn:4: expected @Gadget.label != \"hello\", got \"hello\"\n"
            "menu.scn:7: expected /Stage/Box.position == (1, 0.5, 0), got (1, 0, 0)\n");
}

TEST(Console, AScriptThatCannotRunStopsWithFileAndLine) {
  // A script whose last line cannot be carried out, with the one message it must give.
  struct Case {
    std::string script;
    std::string message;  // the whole error line
  };
  // Scripts that need objects or a live Gadget start with boot, which puts the failing line at 2.
  // Limits apply to the work as well as to the number typed: advance 3600 is within the seconds
  // allowed, but at a step of 0.001 s it makes 3600000 frames and is refused.
  const Case cases[] = {
      {"boot\nfrobnicate 3\n", "t.scn:2: unknown command \"frobnicate\" (see docs/console.md)"},
      {"boot\nget nothing.here\n", "t.scn:2: unknown name nothing: not a console value (scene, prefs, time, ...) nor a registered type"},
      {"boot\n\n# comment\nexpect /Missing.active == true\n", "t.scn:4: no object at /Missing"},
      {"boot\nexpect @Gadget.count ~ 3\n", "t.scn:2: ~ is not a comparison (== != < <= > >=)"},
      {"boot\nexpect @Gadget.label < true\n", "t.scn:2: cannot order a string and a bool with < (only numbers and strings order)"},
      {"boot\nexpect @Gadget.count == three\n", "t.scn:2: three is not a value (strings need quotes), and as an expression: unknown name three: not a console value (scene, prefs, time, ...) nor a registered type"},
      {"frames x\n", "t.scn:1: frames needs a whole number, not x"},
      {"frames -1\n", "t.scn:1: frames needs a count of 0 or more"},
      {"frames\n", "t.scn:1: usage: frames N"},
      {"dt 0\n", "t.scn:1: dt needs a step from 0.001 to 1 second, not 0"},
      // Every command that runs frames or moves the clock has a limit (docs/console.md).
      {"dt 1e-300\n", "t.scn:1: dt needs a step from 0.001 to 1 second, not 1e-300"},
      {"frames 2147483647\n", "t.scn:1: frames takes at most 1000000 frames, not 2147483647"},
      {"advance 1e30\n", "t.scn:1: advance takes at most 3600 seconds, not 1e30"},
      {"dt 0.001\nadvance 3600\n",
       "t.scn:2: advance 3600 at a step of 0.001 s is 3600000 frames, more than the 1000000 one command may run"},
      {"boot\nuntil scene == \"Play\" within 1e30\n", "t.scn:2: within takes at most 3600 seconds, not 1e30"},
      {"clock +1e30\n", "t.scn:1: clock +1e30: the clock moves at most 3155760000 seconds (a hundred years) at a time"},
      {"clock -4e9\n", "t.scn:1: clock -4e9: the clock moves at most 3155760000 seconds (a hundred years) at a time"},
      // Values nest a bounded depth; a deeper one is refused, not read until the stack runs out.
      {"boot\nset @Gadget.scores " + std::string(40000, '[') + std::string(40000, ']') + "\n",
       "t.scn:2: the value is refused: lists nest more than 32 deep"},
      {"load Nowhere\n", "t.scn:1: no scene named \"Nowhere\" in the build order (Menu, Play)"},
      {"load 7\n", "t.scn:1: no scene at build index 7 (the build order has 2)"},
      {"boot\ncall Gadget.nothing\n", "t.scn:2: Gadget has no handler named nothing (it has ping, add, rename, scale, arm, finish, go_play, explode)"},
      {"boot\ncall Gadget.explode\n", "t.scn:2: stopped by an exception: the gadget exploded"},
      {"boot\ncall Gadget.add\n", "t.scn:2: add needs an argument (int)"},
      {"boot\ncall Gadget.add 1.5\n", "t.scn:2: add needs a whole number, not 1.5"},
      {"boot\ncall Gadget.ping 1\n", "t.scn:2: ping takes no argument"},
      {"call Gadget.ping\n", "t.scn:1: no live instance of Gadget"},
      {"call Nope.ping\n", "t.scn:1: unknown type Nope"},
      {"boot\nset scene \"Play\"\n", "t.scn:2: scene cannot be set"},
      {"boot\nset @Gadget.count \"many\"\n", "t.scn:2: cannot set @Gadget.count: count needs a whole number, not a string"},
      {"boot\nplace /Car0 on /Car1\n", "t.scn:2: usage: place PATH at PATH2"},
      {"drive throttle 2\n", "t.scn:1: throttle is from -1 to 1"},
      {"drive brake -0.5\n", "t.scn:1: brake is from 0 to 1"},
      {"drive gear 1\n", "t.scn:1: drive has no input named gear (throttle, steer, brake, handbrake)"},
      {"focus away\n", "t.scn:1: usage: focus lost | focus gained"},
      {"ads rewarded maybe\n", "t.scn:1: usage: ads interstitial ready|none | ads rewarded watch|close|unavailable"},
      {"clock 2025-02-30\n", "t.scn:1: clock: 2025-02-30 is not ticks, +SECONDS, -SECONDS or a date"},
      {"prefs set K number 3\n", "t.scn:1: prefs set: the kind is int, float or string, not number"},
      {"prefs set K int 3.5\n", "t.scn:1: prefs set KEY int needs a whole number, not 3.5"},
      {"screenshot shot.png\n", "t.scn:1: screenshot needs the window: run without --headless"},
      {"echo \"open\n", "t.scn:1: unterminated string (a '\"' is missing)"},
      {"\"boot\"\n", "t.scn:1: a command is a bare word, not \"boot\""},
      {"boot\npress /Canvas/Nothing\n", "t.scn:2: no object at /Canvas/Nothing"},
  };
  for (const Case& c : cases) {
    // A new host per case, so that nothing a script did before its error reaches the next one.
    auto host = make_host();
    // The line added at the end is the marker: it would set Levelno to 99 if the run went on after
    // the error.
    RunResult r = run(*host, c.script + "set Gadget.Levelno 99\n");
    EXPECT_EQ(r.status, 2) << c.script;
    // Compares the whole error text, so a second message after the first would fail the case as
    // well.
    EXPECT_EQ(r.err, c.message + "\n") << c.script;
    EXPECT_NE(apptest::Gadget::Levelno, 99) << "nothing runs after the error: " << c.script;
  }
}

// A press goes where a touch at that point would land, so an object that is covered, inactive or
// without an enabled control refuses it, and the script stops with status 2. The panel is the
// witness: a click on Play hides it.
TEST(Console, PressGoesThroughHitTestingAsARealTap) {
  struct Case {
    std::string path;
    std::string error;  // empty: the press happens
  };
  const Case cases[] = {
      {"/Canvas/Play", ""},
      {"/Canvas/Play/Label", ""},  // the label over the button takes the touch for it
      {"/Canvas/Covered", "/Canvas/Covered is covered: a touch at (640, 360) goes to /Canvas/Cover"},
      {"/Canvas/Locked", "/Canvas/Locked is not interactable (no enabled, interactable Button, Slider or InputField)"},
      {"/Canvas/Plain", "/Canvas/Plain is not interactable (no enabled, interactable Button, Slider or InputField)"},
      {"/Canvas/Off", "/Canvas/Off is not active"},
      {"/Stage/Box", "/Stage/Box is not interactable (no enabled, interactable Button, Slider or InputField)"},
  };
  // Each case needs its own host, because a press that succeeds leaves the panel hidden.
  for (const Case& c : cases) {
    auto host = make_host();
    RunResult r = run(*host, "boot\npress " + c.path + "\n");
    if (c.error.empty()) {
      EXPECT_EQ(r.status, 0) << c.path << ": " << r.err;
      EXPECT_FALSE(host->world().find_path("/Canvas/Panel")->active_self()) << c.path;
    } else {
      EXPECT_EQ(r.status, 2) << c.path;
      EXPECT_EQ(r.err, "t.scn:2: " + c.error + "\n");
      // The panel must still be showing, which proves that the refused press did not click the
      // button on its way to the error.
      EXPECT_TRUE(host->world().find_path("/Canvas/Panel")->active_self()) << "no click: " << c.path;
    }
  }
  // Inside an inactive parent, the message names the parent.
  auto host = make_host();
  // The label itself is still active here; only its parent is switched off. The message therefore
  // differs from the one for /Canvas/Off, which is inactive itself.
  RunResult r = run(*host, "boot\nset /Canvas/Play.active false\npress /Canvas/Play/Label\n");
  EXPECT_EQ(r.err, "t.scn:3: /Canvas/Play/Label is not active in the hierarchy (/Canvas/Play is inactive)\n");
}

TEST(Console, APressThatLoadsASceneHasLoadedItAfterItsFrame) {
  auto host = make_host();
  // There is no `frames` line between the press and the check: the one frame that a press runs has
  // to finish the scene load.
  RunResult r = run(*host, "boot\npress /Canvas/Go\nexpect scene == \"Play\"\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

// With a step of 0.1 s, advance 1 runs 10 frames, and advance 0.05 rounds up to one whole frame,
// the 11th. Four frames at half speed then add 0.4 s of real time and 0.2 s of scaled time, giving
// 1.5 and 1.3. The scene change needs one frame, from 15 to 16, and the wait that never comes true
// uses all of its 0.5 s, five frames, ending at 21.
TEST(Console, FramesAdvanceAndUntilFollowTheFixedStep) {
  auto host = make_host();
  RunResult r = run(*host, R"(boot
dt 0.1
advance 1
expect time.real == 1
expect time.frame == 10
advance 0.05
expect time.frame == 11
set time.scale 0.5
frames 4
expect time.real == 1.5
expect time.scaled == 1.3
call Gadget.go_play
until scene == "Play" within 1
expect time.frame == 16
until /PlayRoot.name == "Never" within 0.5
expect time.frame == 21
)");
  // A wait that runs out counts as a failed expectation, status 1, and the script goes on to its
  // last line.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "t.scn:15: waited 0.5 s for /PlayRoot.name == \"Never\", got \"PlayRoot\"\n");
}

// For `until`, a missing object means "not yet", where `expect` would stop the script with status
// 2. If the object never comes, the wait fails with status 1 and the message gives the lookup
// error in place of a value.
TEST(Console, UntilWaitsForAnObjectThatIsNotThereYet) {
  auto host = make_host();
  RunResult r = run(*host, "boot\nload Play\nuntil /PlayRoot.exists == true within 1\nuntil /Gone.active == true within 0.1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "t.scn:4: waited 0.1 s for /Gone.active == true, got no object at /Gone\n");
}

TEST(Console, QuitSetsTheFlagCommitsTheStoreAndStopsFrames) {
  // Declared before the host, so it is destroyed after it: the host keeps its preferences store in
  // this folder.
  apptest::TempDir dir;
  auto host = make_host(dir.path);
  // The `frames 10` after `quit` must run nothing, so the frame count stays at the 2 from before.
  RunResult r = run(*host, R"(boot
prefs set TotalScore int 500
frames 2
quit
expect quitting == true
frames 10
expect time.frame == 2
)");
  EXPECT_EQ(r.status, 0) << r.err;
  // The refused frames leave a note in the error output but do not change the status, which is
  // still 0.
  EXPECT_NE(r.err.find("t.scn:6: the game has quit; no more frames run"), std::string::npos) << r.err;
  // A second reader sees what was committed on quit, while the game still has the store open.
  auto reader = engine::PrefsStore::open(dir.path / engine::prefs_file_name);
  EXPECT_EQ(reader->get_int("TotalScore"), 500);
}

TEST(Console, AGameThatQuitsItselfStopsRunningFrames) {
  auto host = make_host();
  // Here a handler of the game ends it, not the `quit` command; the five frames asked for
  // afterwards do not run, so the count stays at 1.
  RunResult r = run(*host, "boot\nframes 1\ncall Gadget.finish\nframes 5\nexpect quitting == true\nexpect time.frame == 1\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

// Runs without boot, as the store does not depend on a scene. A key with a space is quoted both in
// the command and after `prefs.`, and a deleted key reads as none, not as an error.
TEST(Console, PrefsCommandsAndTypedReads) {
  auto host = make_host();
  RunResult r = run(*host, R"(prefs set TotalScore int 500
prefs set Music float 0.25
prefs set "Player Name" string "Ada L"
expect prefs.TotalScore == 500
expect prefs.Music == 0.25
expect prefs."Player Name" == "Ada L"
get prefs
set prefs.TotalScore 750
expect prefs.TotalScore == 750
prefs delete TotalScore
expect prefs.TotalScore == none
prefs clear
expect prefs == []
)");
  EXPECT_EQ(r.status, 0) << r.err;
  // The names come out in alphabetical order, not in the order they were set, which began with
  // TotalScore.
  EXPECT_EQ(r.out, "prefs = [\"Music\", \"Player Name\", \"TotalScore\"]\n");
}

// The hooks stand in for the services and record what the console hands them; they are set before
// the script runs.
TEST(Console, ServicesFollowTheirCommands) {
  auto host = make_host();
  std::vector<engine::DriveInput> driven;
  std::vector<app::AdSettings> fills;
  host->hooks.drive = [&](const engine::DriveInput& d) { driven.push_back(d); };
  host->hooks.ad_fill = [&](const app::AdSettings& s) { fills.push_back(s); };
  host->hooks.ad_calls = [] { return std::vector<std::string>{"hide-all", "show 1"}; };
  // A `drive` line changes just the inputs it names and keeps the others, while a bare `drive`
  // resets them all. The clock takes a date, an offset in seconds or a tick count: 3600 seconds
  // move 03:04:05 to 04:04:05, and -86400 goes back one day.
  RunResult r = run(*host, R"(boot
drive throttle 1 steer -0.5
drive handbrake 1
expect drive.throttle == 1
expect drive.steer == -0.5
expect drive.handbrake == true
drive
expect drive.throttle == 0
net offline
expect net == "offline"
net online
expect net == "online"
focus lost
expect focus == false
focus gained
expect focus == true
ads rewarded close
ads interstitial none
expect ads.rewarded == "close"
expect ads.interstitial == "none"
expect ads.calls == [hide-all, show 1]
clock 2025-01-02 03:04:05
expect clock.date == "2025-01-02 03:04:05"
clock +3600
expect clock.date == "2025-01-02 04:04:05"
clock -86400
expect clock.date == "2025-01-01 04:04:05"
clock 638000000000000000
expect clock == "638000000000000000"
)");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(driven.size(), 3u);
  EXPECT_EQ(driven[0], (engine::DriveInput{1, -0.5f, 0, false}));
  // Throttle and steer still hold the values of the first line, though the second named only the
  // handbrake.
  EXPECT_EQ(driven[1], (engine::DriveInput{1, -0.5f, 0, true}));
  EXPECT_EQ(driven[2], engine::DriveInput{});
  ASSERT_EQ(fills.size(), 2u);
  // Each `ads` line passes on the full settings, so the second call carries the earlier `rewarded
  // close` along with its own change.
  EXPECT_EQ(fills[1].interstitial, "none");
  EXPECT_EQ(fills[1].rewarded, "close");
}

// No hook is set here, so the inputs go all the way to the world's input sources. The console has
// a slot of its own there, apart from keys and pad.
TEST(Console, DrivingInputsReachTheConsoleInputSource) {
  auto host = make_host();
  RunResult r = run(*host, "boot\ndrive throttle 0.5 steer 1 brake 0.25 handbrake 1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  engine::InputSources& input = engine::input_sources(host->world());
  EXPECT_EQ(input.drive(engine::InputSources::console), (engine::DriveInput{0.5f, 1, 0.25f, true}));
  EXPECT_EQ(input.drive(engine::InputSources::keys_and_pad), engine::DriveInput{}) << "only the console's own";
  // Runs on the same host, so the inputs set by the first script are still there for the bare
  // `drive` to clear.
  r = run(*host, "drive\n");
  EXPECT_EQ(input.drive(engine::InputSources::console), engine::DriveInput{});
}

// The `ads` commands set the fill of the installed service itself, and ads.calls reads its record
// back, including calls made from outside the script.
TEST(Console, TheHouseAdServiceAnswersAsSetAndItsCallsRead) {
  auto host = make_host();
  RunResult r = run(*host, "boot\nads rewarded unavailable\nads interstitial none\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(adservice::service().fill.rewarded, adservice::RewardedOutcome::unavailable);
  EXPECT_EQ(adservice::service().fill.interstitial, adservice::InterstitialFill::none);
  adservice::service().hide_all_banners();
  adservice::service().show_banner(2);
  // The fill is none at this point, yet the call is still recorded, as the expected list shows.
  adservice::service().show_interstitial();
  r = run(*host, "expect ads.calls == [hide-all, show 2, interstitial]\nads rewarded watch\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(adservice::service().fill.rewarded, adservice::RewardedOutcome::watch);
  // Makes a second host while the first still exists; the calls recorded before must not show up
  // in it.
  EXPECT_TRUE(make_host()->ad_calls().empty()) << "a new run starts with no calls";
}

TEST(Console, IncludedScriptsReportTheirOwnFileAndLine) {
  apptest::TempDir dir;
  // This failure is an expectation, so it is reported and the including script goes on to its next
  // line.
  std::ofstream(dir.path / "setup.scn") << "boot\nexpect @Gadget.count == 99\n";
  std::ofstream(dir.path / "broken.scn") << "\nfrobnicate\n";
  std::ofstream(dir.path / "main.scn") << "include setup.scn\nexpect scene == \"Menu\"\ninclude broken.scn\nset Gadget.Levelno 42\n";
  auto host = make_host();
  std::ostringstream out, err;
  // Levelno is static and may hold a value from an earlier test, so it is set to a known one
  // first.
  apptest::Gadget::Levelno = 1;
  const int status = app::console::run_script_file(*host, dir.path / "main.scn", out, err);
  // The error in broken.scn decides the status: 2, although an expectation failed before it.
  EXPECT_EQ(status, 2);
  const std::string base = dir.path.string() + "/";
  EXPECT_EQ(err.str(), base + "setup.scn:2: expected @Gadget.count == 99, got 3\n" + base +
                           "broken.scn:2: unknown command \"frobnicate\" (see docs/console.md)\n");
  EXPECT_EQ(apptest::Gadget::Levelno, 1) << "the including script stops too";
}

// Holds the list of commands, the help text and docs/console.md together: a new command fails here
// until both texts name it.
TEST(Console, EveryCommandIsInTheHelpAndInTheReference) {
  std::ifstream doc(CITYDRIVE_SOURCE_DIR "/docs/console.md");
  ASSERT_TRUE(doc) << "docs/console.md";
  const std::string reference((std::istreambuf_iterator<char>(doc)), std::istreambuf_iterator<char>());
  auto host = make_host();
  const std::string help = run(*host, "help\n").out;
  for (std::string_view name : app::console::command_names()) {
    const std::string n(name);
    // Looks for a table row that opens with the name in backquotes. The closing backquote is left
    // out of the search, as arguments may follow the name.
    EXPECT_NE(reference.find("| `" + n), std::string::npos) << n << " is not in docs/console.md's tables";
    // In the help the name must stand as a whole word, with a space before it and a space or line
    // end after it.
    EXPECT_TRUE(help.find(" " + n + " ") != std::string::npos || help.find(" " + n + "\n") != std::string::npos)
        << n << " is not in help";
  }
}

// Each unreadable path is tried twice, as the script itself and through an `include`. The reason
// is the same both times, but the second message starts with the file and line of the `include`.
TEST(Console, OnlyRegularScriptFilesOfABoundedSizeAreRead) {
  apptest::TempDir dir;
  const auto pipe = dir.path / "pipe.scn";  // nobody writes to it: opening it must not wait
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path / "folder.scn");
  // One byte over the limit, and made of # so that the content would pass as a comment: size is
  // the one ground for refusing it.
  std::ofstream(dir.path / "big.scn") << std::string(app::console::max_script_bytes + 1, '#');
  // The length 6 is given because the string would otherwise end at the zero byte and the file
  // would hold just the word boot.
  std::ofstream(dir.path / "binary.scn") << std::string("boot\0\x7f", 6);
  struct Case {
    std::filesystem::path file;
    std::string why;
  };
  const Case cases[] = {
      {"/no/such/script.scn", "No such file or directory"},
      {"/dev/zero", "it is a device, not a file"},
      {pipe, "it is a pipe, not a file"},
      {dir.path / "folder.scn", "it is a folder, not a file"},
      {dir.path / "big.scn", "it is larger than 1048576 bytes, the most a script may be"},
      {dir.path / "binary.scn", "it is not a text file"},
  };
  for (const Case& c : cases) {
    auto host = make_host();
    std::ostringstream out, err;
    EXPECT_EQ(app::console::run_script_file(*host, c.file, out, err), 2) << c.file;
    EXPECT_EQ(err.str(), c.file.string() + ": cannot read the script: " + c.why + "\n");
    // Written anew for each case. The temporary stream closes at the end of the statement, so the
    // file is complete before it is read below.
    std::ofstream(dir.path / "main.scn") << "include " << c.file.string() << "\nset Gadget.Levelno 42\n";
    apptest::Gadget::Levelno = 1;
    std::ostringstream out2, err2;
    EXPECT_EQ(app::console::run_script_file(*host, dir.path / "main.scn", out2, err2), 2) << c.file;
    EXPECT_EQ(err2.str(), (dir.path / "main.scn").string() + ":1: cannot read " + c.file.string() + ": " + c.why + "\n");
    EXPECT_EQ(apptest::Gadget::Levelno, 1);
  }
}

// An unknown command is normally quoted in its message. A line that does not even begin like a
// command is not, so including some other file gives its path and line number but none of its
// text.
TEST(Console, AFileThatIsNoScriptIsNamedButNotRepeated) {
  apptest::TempDir dir;
  std::ofstream(dir.path / "accounts") << "root:x:0:0:root:/root:/bin/bash\n";
  std::ofstream(dir.path / "main.scn") << "include accounts\n";
  auto host = make_host();
  std::ostringstream out, err;
  EXPECT_EQ(app::console::run_script_file(*host, dir.path / "main.scn", out, err), 2);
  EXPECT_EQ(err.str(), (dir.path / "accounts").string() +
                           ":1: this line does not start with a command (is it a console script? see docs/console.md)\n");
}

TEST(Console, AnEndlessLineOnStandardInputEndsTheRun) {
  auto host = make_host();
  // Three lines: a good one, one longer than the limit and another good one. Levelno tells them
  // apart, as 5 means the reading stopped at the second line.
  std::istringstream in("set Gadget.Levelno 5\n" + std::string(app::console::max_script_bytes + 10, 'x') +
                        "\nset Gadget.Levelno 6\n");
  std::ostringstream out, err;
  app::console::Console console(*host, out, err);
  // With false as the last argument the console reads on after an ordinary error, as the next test
  // shows; an overlong line ends the run even so.
  EXPECT_EQ(console.run(in, "<stdin>", false), 2);
  EXPECT_EQ(err.str(), "<stdin>:2: the line is longer than 1048576 bytes; the input is not read further\n");
  EXPECT_EQ(apptest::Gadget::Levelno, 5);
}

TEST(Console, TheInteractiveConsoleReadsOnAfterAnError) {
  auto host = make_host();
  std::istringstream in("boot\nbogus\nset Gadget.Levelno 7\nexpect Gadget.Levelno == 8\n");
  std::ostringstream out, err;
  app::console::Console console(*host, out, err);
  EXPECT_EQ(console.run(in, "<stdin>", false), 2);
  EXPECT_EQ(apptest::Gadget::Levelno, 7);
  EXPECT_EQ(console.failures(), 1);
}

TEST(Console, TheFrameLimitStopsRunawayScripts) {
  auto host = make_host();
  // This makes 60000 frames, well under the 1000000 that one command may run, so the lower limit
  // set on the console below is what stops it.
  std::istringstream in("dt 0.001\nadvance 60\n");
  std::ostringstream out, err;
  app::console::Console console(*host, out, err);
  console.limits.max_frames = 50;
  EXPECT_EQ(console.run(in, "f"), 2);
  // The limit is exact: the 50th frame runs and the 51st does not.
  EXPECT_EQ(console.frames_run(), 50);
  EXPECT_EQ(err.str(), "f:2: the frame limit of 50 is reached\n");
}

}  // namespace
