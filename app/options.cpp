/*
 * Turns the words of the command line into an Options or a single error text, and finds the
 * content folder when none is named. parse_options() runs a Parser once: parse() walks the words
 * from left to right, value() moves the shared index over the words an option takes, and mode()
 * holds the line to one mode. Rules between options wait for check(), after the last word, so most
 * of them do not depend on the order in which the options were given.
 */
#include "app/options.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include "app/console.h"
#include "app/console_value.h"
#include "app/game_host.h"

namespace app {

// The text is written by hand and not built from the parser, so a change to an option or its range
// has to be made in both places.
std::string usage() {
  return R"(usage:
  citydrive [--content DIR] [--data-dir DIR] [--net online|offline] [--ads FORMAT ANSWER]
            [--scene PATH] [--script FILE | --console | --frames N] [--quiet]
      plays in a window (a console script or commands from standard input drive it too);
      --scene starts a scene file of content/scenes outside the build order (dev/showcase)
  citydrive --headless [--content DIR] [--data-dir DIR] [--net online|offline] [--ads FORMAT ANSWER]
            [--script FILE | --console | --frames N] [--dt SECONDS] [--quiet]
      runs without a window: a console script, commands from standard input, or the game
      itself until it quits (or for N frames)
  citydrive --autopilot PLAN [--content DIR] [--data-dir DIR] [--net online|offline] [--dt SECONDS] [--quiet]
      plays a plan headless (a console script whose autopilot lines play as a player does) and
      prints its game time, wall time and pose digest
  citydrive --check-scenes [--content DIR]
      reads the build order and every scene file, and reports each problem
  citydrive prefs list | get KEY | set KEY int|float|string VALUE | delete KEY [--data-dir DIR]
      looks at and changes the stored player data
  citydrive --write-icon PIXELS FILE
      writes the game's icon, PIXELS square (16 to 1024), as a PNG file
  citydrive --help

  --content DIR        scenes and data (default: the content folder of the game)
  --data-dir DIR       where the preferences store lives (default: ~/.local/share/citydrive)
  --net online|offline overrides the machine's network state
  --ads interstitial ready|none, --ads rewarded watch|close|unavailable
                       how the house ad service answers
  --dt SECONDS         the headless frame step (default 1/60)
exit status: 0 done; 1 an expectation failed or problems were found; 2 cannot run
)";
}

namespace {

// Lives for one parse and holds the words by reference, so they must outlast it. saw_mode tells a
// mode that was asked for from the windowed default.
struct Parser {
  const std::vector<std::string>& args;
  std::size_t i = 0;
  ParsedOptions out;
  bool saw_mode = false;

  // Returns false so that a caller can report and leave in one statement. The first message is
  // kept, and later ones are dropped.
  bool error(std::string message) {
    if (out.error.empty()) out.error = std::move(message);
    return false;
  }

  // Takes the next word and moves i onto it, so the loop's own step then passes it. Any word that
  // is not empty will do, even one with a leading dash: --frames -1 is refused by the --frames
  // check and not as an unknown option.
  bool value(std::string_view option, std::string& into, std::string_view what) {
    if (i + 1 >= args.size() || args[i + 1].empty())
      return error(fmt::format("{} needs {}", option, what));
    into = args[++i];
    return true;
  }

  bool mode(Options::Mode m, std::string_view word) {
    // Naming the same mode twice is fine, which is what lets --headless stand beside --autopilot;
    // --headless with --check-scenes is refused.
    if (saw_mode && out.options.mode != m)
      return error(fmt::format("{} cannot be combined with the other mode given", word));
    saw_mode = true;
    out.options.mode = m;
    return true;
  }

  bool parse() {
    Options& o = out.options;
    // Asking for help is never an error, whatever else the line says.
    for (const std::string& a : args)
      if (a == "--help" || a == "-h") {
        // Returns before check(), so no rule about combinations can turn a request for help into
        // an error.
        o.mode = Options::Mode::help;
        return true;
      }
    for (; i < args.size(); ++i) {
      // Bound to the option's own word, so messages still name the option after value() has moved
      // i.
      const std::string& a = args[i];
      std::string v;
      // Once prefs is seen, its words are collected unread, so the -5 in `prefs set KEY int -5` is
      // not taken for an option. Only --data-dir is still recognised; other options count as such
      // only before the word prefs.
      if (o.mode == Options::Mode::prefs && saw_mode && a != "--data-dir") {
        o.prefs_args.push_back(a);
        continue;
      }
      if (a == "--headless") {
        if (!mode(Options::Mode::headless, a)) return false;
      } else if (a == "--check-scenes") {
        if (!mode(Options::Mode::check_scenes, a)) return false;
      } else if (a == "prefs") {
        if (!mode(Options::Mode::prefs, a)) return false;
      } else if (a == "--write-icon") {
        if (!mode(Options::Mode::write_icon, a) || !value(a, v, "a size in pixels and a file")) return false;
        auto n = console::parse_number(v);
        if (!n || !n->is<int>() || n->as<int>() < 16 || n->as<int>() > 1024)
          return error(fmt::format("--write-icon needs a size of 16 to 1024 pixels, not {}", v));
        o.icon_size = n->as<int>();
        if (!value(a, v, "a file after the size")) return false;
        o.icon_file = v;
      } else if (a == "--content") {
        if (!value(a, v, "a folder")) return false;
        o.content_dir = v;
      } else if (a == "--data-dir") {
        if (!value(a, v, "a folder")) return false;
        o.data_dir = v;
      } else if (a == "--net") {
        if (!value(a, v, "online or offline")) return false;
        if (v != "online" && v != "offline") return error(fmt::format("--net is online or offline, not {}", v));
        o.online = v == "online";
      } else if (a == "--ads") {
        std::string format, answer;
        if (!value(a, format, "interstitial ready|none or rewarded watch|close|unavailable") ||
            !value(a, answer, "an answer after " + format))
          return false;
        if (!valid_ad_setting(format, answer))
          return error(fmt::format("--ads {} {}: use interstitial ready|none or rewarded watch|close|unavailable",
                                   format, answer));
        o.ads.emplace_back(format, answer);
      } else if (a == "--script") {
        if (!value(a, v, "a script file")) return false;
        // The plan and the script share o.script, so the autopilot flag tells them apart here. The
        // --autopilot branch makes the matching test for a line that names the script first.
        if (o.autopilot) return error("--autopilot plays its plan: no --script beside it");
        o.script = v;
      } else if (a == "--autopilot") {
        if (!mode(Options::Mode::headless, a) || !value(a, v, "a plan file")) return false;
        if (!o.script.empty()) return error("--autopilot plays its plan: no --script beside it");
        o.script = v;
        o.autopilot = true;
      } else if (a == "--console") {
        o.console = true;
      } else if (a == "--dt") {
        if (!value(a, v, "seconds")) return false;
        auto n = console::parse_number(v);
        // Written as a negated range so that a NaN, which fails every comparison, is refused too.
        if (!n || !(n->number() >= console::min_dt && n->number() <= console::max_dt))
          return error(fmt::format("--dt needs a step from {} to {} second, not {}", console::min_dt, console::max_dt, v));
        o.dt = n->number();
      } else if (a == "--frames") {
        if (!value(a, v, "a number of frames")) return false;
        auto n = console::parse_number(v);
        if (!n || !n->is<int>() || n->as<int>() < 0)
          return error(fmt::format("--frames needs a whole number of 0 or more, not {}", v));
        o.frames = n->as<int>();
      } else if (a == "--scene") {
        if (!value(a, v, "a scene file (e.g. dev/showcase)")) return false;
        o.scene = v;
      } else if (a == "--quiet") {
        o.quiet = true;
      } else if (!a.empty() && a[0] == '-') {
        return error(fmt::format("unknown option {}", a));
      } else {
        return error(fmt::format("unexpected word {}", a));
      }
    }
    return check();
  }

  bool check() {
    const Options& o = out.options;
    const bool runs_game = o.mode == Options::Mode::headless || o.mode == Options::Mode::windowed;
    // A plan is kept in o.script as well, so this also refuses --autopilot with --console.
    if (!o.script.empty() && o.console) return error("--script and --console cannot both be given");
    if (o.mode == Options::Mode::write_icon) {
      // The optionals are tested for being given and not for their values, so --net offline and
      // --frames 0 are refused here too.
      if (!o.content_dir.empty() || !o.data_dir.empty() || !o.script.empty() || o.console || o.online ||
          !o.ads.empty() || o.dt || o.frames || !o.scene.empty() || o.quiet)
        return error("--write-icon takes no other option");
      return true;
    }
    if (!runs_game) {
      // Help returned from parse() and --write-icon just above, so a mode that does not run the
      // game is one of these two. A new mode of that kind needs its own name here.
      const char* mode_name = o.mode == Options::Mode::prefs ? "prefs" : "--check-scenes";
      if (!o.script.empty() || o.console) return error(fmt::format("{} runs no script", mode_name));
      if (o.online || !o.ads.empty() || o.dt || o.frames)
        return error(fmt::format("{} takes none of --net, --ads, --dt, --frames", mode_name));
    }
    if (o.mode == Options::Mode::check_scenes && !o.data_dir.empty()) return error("--check-scenes uses no --data-dir");
    if (o.mode == Options::Mode::prefs && !o.content_dir.empty()) return error("prefs uses no --content");
    if (o.mode == Options::Mode::prefs && o.prefs_args.empty())
      return error("prefs needs list, get KEY, set KEY KIND VALUE or delete KEY");
    if (o.mode == Options::Mode::windowed && o.dt)
      return error("--dt is for --headless runs (a window runs on the wall clock)");
    if (o.mode != Options::Mode::windowed && !o.scene.empty())
      return error("--scene is for runs in a window (headless scripts `load` their scenes)");
    if (o.frames && (!o.script.empty() || o.console)) return error("--frames is for a run without a script");
    return true;
  }
};

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
  Parser p{args, 0, {}, false};
  // The result can be ignored because a failed parse has left its message in out.error. The
  // options may then be only partly filled, so look at the error first.
  p.parse();
  return std::move(p.out);
}

std::filesystem::path default_content_dir() {
  std::error_code ec;
  // On Linux this link leads to the running binary, so the search does not depend on the working
  // directory. With an error code given, a failed read falls through to the fallback instead of
  // throwing.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path beside = exe.parent_path() / "content";
    // Looking for the scenes folder inside passes over an unrelated folder that happens to be
    // called content.
    if (std::filesystem::exists(beside / "scenes", ec)) return beside;
    // Going up twice leaves the binary's own folder: /usr/local/bin/citydrive leads to
    // /usr/local/share/citydrive/content.
    std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "citydrive" / "content";
    if (std::filesystem::exists(installed / "scenes", ec)) return installed;
  }
#ifdef CITYDRIVE_CONTENT_DIR
  // The last resort is returned without a look at whether it exists, so a missing folder shows
  // only when it is used.
  return CITYDRIVE_CONTENT_DIR;
#else
  return "content";
#endif
}

}  // namespace app
