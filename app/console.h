#pragma once
// The automation console: runs command scripts against a GameHost, one command a line (see
// docs/console.md). Output of `get` and `echo` goes to `out`; failed expectations and errors go to
// `err` as `FILE:LINE: message`.
//
// Exit status: 0 when every expectation held, 1 when any failed, 2 when the script could not run
// (an unknown command, expression or object, a missing file, a scene that did not load).
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace app {
class GameHost;
}

namespace app::console {

enum class Status { ok = 0, failed = 1, error = 2 };

// How far one command may take a run; past these it is refused (docs/console.md).
inline constexpr long long max_command_frames = 1'000'000;  // frames N, and advance or until at the step
inline constexpr double max_wait_seconds = 3600;           // advance SECONDS, until ... within SECONDS
inline constexpr double min_dt = 0.001, max_dt = 1;         // dt and --dt
inline constexpr double max_clock_move_seconds = 36525.0 * 86400;  // clock +/-SECONDS: a hundred years

struct Limits {
  // Frames one console may run in all; negative for no limit. The fuzzer bounds its runs with it.
  std::int64_t max_frames = -1;
  int max_include_depth = 8;
  // Whether `include` may read files (the fuzzer feeds arbitrary names).
  bool allow_include = true;
};

class Console {
 public:
  Console(GameHost& host, std::ostream& out, std::ostream& err);

  // Runs one line; `file` and `line` place it in messages.
  Status run_line(std::string_view text, const std::string& file, int line);
  // Runs every line of a script. A script stops at its first error; the interactive console
  // (stop_on_error false) reports it and reads on. Returns the exit status so far.
  int run(std::istream& in, const std::string& file, bool stop_on_error = true);

  int exit_status() const;
  int expectations() const { return expectations_; }
  int failures() const { return failures_; }
  std::int64_t frames_run() const { return frames_; }

  Limits limits;

 private:
  struct Line;
  friend struct Commands;
  Status dispatch(const Line& line);
  int include_depth_ = 0;

  GameHost& host_;
  std::ostream& out_;
  std::ostream& err_;
  int expectations_ = 0;
  int failures_ = 0;
  bool had_error_ = false;
  std::int64_t frames_ = 0;
  bool told_quit_ = false;
  std::size_t scene_failures_seen_ = 0;
};

// Every command the console runs, in no particular order.
std::vector<std::string_view> command_names();

// A script from a stream, named `file_name` in messages.
int run_script(GameHost& host, std::istream& in, const std::string& file_name, std::ostream& out,
               std::ostream& err);
// A script file; a file that cannot be read is exit status 2.
int run_script_file(GameHost& host, const std::filesystem::path& file, std::ostream& out, std::ostream& err);

}  // namespace app::console
