/*
 * Turns environment variables and command-line arguments into an Options, driven by one table that
 * ties each parameter name to a member. The environment is applied first and the arguments after
 * it, so an argument overrides a variable and a repeated argument overrides the earlier one. Both
 * routes store through assign, which checks the text against the member's type; range checks wait
 * until all values are in. The first error ends parsing with exit code 2 and a message for the
 * caller to print.
 */
#include "options.h"

#include <cstdlib>
#include <regex>
#include <string_view>

namespace peer {
namespace {

// Exactly one of the two member pointers is set in each row; assign takes a null `integer` to mean
// that `real` is the target.
struct Param {
  const char* name;
  std::int64_t Options::*integer = nullptr;
  double Options::*real = nullptr;
  const char* help;
};

// Names use underscores because find_param compares them after dashes have been converted. The
// bracketed defaults are plain text, so a changed default in Options must be changed here too.
const Param params[] = {
    {"frames", &Options::frames, nullptr, "frames measured                         [6000]"},
    {"fps", &Options::fps, nullptr, "fixed frames per simulated s            [60]"},
    {"physics_fps", &Options::physics_fps, nullptr, "physics steps per simulated s           [50]"},
    {"nodes", &Options::nodes, nullptr, "objects in the scenery tree             [2000]"},
    {"depth", &Options::depth, nullptr, "levels of that tree                     [4]"},
    {"scripts", &Options::scripts, nullptr, "leaves running a frame-ticking script   [300]"},
    {"coroutines", &Options::coroutines, nullptr, "timed sequences alive                   [60]"},
    {"co_min", nullptr, &Options::co_min, "shortest sequence wait, s               [0.1]"},
    {"co_max", nullptr, &Options::co_max, "longest sequence wait, s                [3.0]"},
    {"buildings", &Options::buildings, nullptr, "static boxes                            [40]"},
    {"triggers", &Options::triggers, nullptr, "trigger zones on the ring road          [50]"},
    {"rigid", &Options::rigid, nullptr, "extra moving rigid boxes                [3]"},
    {"ring_radius", nullptr, &Options::ring_radius, "radius of the car's circle, m           [40]"},
    {"car_speed", nullptr, &Options::car_speed, "car target speed, m/s                   [12]"},
    {"seed", &Options::seed, nullptr, "sequence wait generator seed            [1]"},
};

const Param* find_param(std::string_view name) {
  for (const Param& p : params)
    if (name == p.name) return &p;
  return nullptr;
}

std::string dashed(std::string s) {
  for (char& c : s)
    if (c == '_') c = '-';
  return s;
}

std::string env_name(std::string_view name) {
  std::string s = "GB_";
  for (char c : name) s += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

// As main.gd reads a value: integers must be integers, the rest any number.
bool assign(Options& o, const Param& p, const std::string& value, std::string& error) {
  static const std::regex integer(R"([+-]?[0-9]+)");
  static const std::regex real(R"([+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)([eE][+-]?[0-9]+)?)");
  // The whole text must match, so "12x" or an empty value is refused before strtoll or strtod
  // could accept part of it.
  if (p.integer) {
    if (!std::regex_match(value, integer)) {
      error = "parameter " + std::string(p.name) + ": not an integer: " + value;
      return false;
    }
    o.*p.integer = std::strtoll(value.c_str(), nullptr, 10);
  } else {
    if (!std::regex_match(value, real)) {
      error = "parameter " + std::string(p.name) + ": not a number: " + value;
      return false;
    }
    o.*p.real = std::strtod(value.c_str(), nullptr);
  }
  return true;
}

}  // namespace

std::string usage() {
  std::string out =
      "bench_peer_scene: the peer open-world car scene, headless, at a fixed frame rate.\n"
      "Prints one line: frames=N wall_s=... frames_per_s=... sim_x_realtime=... triggers_entered=...\n"
      "and a diag: line with work counts on standard error.\n\n"
      "Parameters (defaults in brackets), as options or as environment variables:\n";
  for (const Param& p : params) {
    std::string opt = "--" + dashed(p.name) + " N";
    std::string env = env_name(p.name);
    out += "  ";
    out += opt;
    // Pads to column 16: "--frames N" has 10 characters and gets 6 spaces. Longer text still gets
    // one space, which also keeps the subtraction from wrapping below zero.
    out.append(opt.size() < 16 ? 16 - opt.size() : 1, ' ');
    out += env;
    out.append(env.size() < 16 ? 16 - env.size() : 1, ' ');
    out += p.help;
    out += "\n";
  }
  out += "Options take \"--name N\" or \"--name=N\".\n";
  return out;
}

ParseResult parse_options(const std::vector<std::string>& args) {
  ParseResult r;
  auto fail = [&](int code, std::string why) {
    r.exit_code = code;
    r.error = std::move(why);
    return r;
  };
  for (const Param& p : params) {
    const char* env = std::getenv(env_name(p.name).c_str());
    // A variable set to an empty string counts as unset. A bad one fails here even when --help is
    // given, since the arguments are not read yet.
    if (env && *env && !assign(r.options, p, env, r.error)) return fail(2, "PEER ERROR: " + r.error);
  }
  // Stricter than assign: no sign or exponent, so "-1" can come only from the environment. "1.5"
  // passes here, yet assign still refuses it for an integer parameter.
  static const std::regex plain_number(R"([0-9]+([.][0-9]+)?)");
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      r.help = true;
      return r;
    }
    if (arg.rfind("--", 0) != 0) return fail(2, "bench_peer_scene: unexpected argument: " + arg);
    std::string name, value;
    // "--fps=60" has its '=' at 5, giving the name "fps" (3 characters from position 2) and the
    // value "60".
    if (auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(2, eq - 2);
      value = arg.substr(eq + 1);
    } else {
      if (i + 1 >= args.size()) return fail(2, "bench_peer_scene: " + arg + " needs a value");
      name = arg.substr(2);
      value = args[++i];
    }
    for (char& c : name)
      if (c == '-') c = '_';
    const Param* p = find_param(name);
    if (!p) return fail(2, "bench_peer_scene: unknown parameter --" + dashed(name));
    if (!std::regex_match(value, plain_number))
      return fail(2, "bench_peer_scene: --" + dashed(name) + " needs a non-negative number, got '" + value + "'");
    if (!assign(r.options, *p, value, r.error)) return fail(2, "PEER ERROR: " + r.error);
  }
  const Options& o = r.options;
  // The scene divides by fps and physics_fps, and with a depth of 0 build_tree's search for a
  // fan-out would never end.
  if (o.frames < 1 || o.nodes < 1 || o.depth < 1 || o.fps < 1 || o.physics_fps < 1)
    return fail(2, "PEER ERROR: frames, nodes, depth, fps and physics_fps must be >= 1");
  return r;
}

}  // namespace peer
