#pragma once
// What the game asks of the device: network reachability, links, quitting, focus, vibration,
// screen sleep and the local clock. The rules every platform shares live here; a back end
// (headless, windowed) supplies only the few hooks that touch the system.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Platform {
 public:
  enum class Reachability { not_reachable, carrier_data, local_network };
  enum class ScreenSleep { system, never };

  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform() = default;

  // Network. The override (`--net online|offline`) wins over the machine's state.
  Reachability reachability() const;
  bool online() const { return reachability() != Reachability::not_reachable; }
  void set_network_override(std::optional<bool> online) { network_override_ = online; }
  std::optional<bool> network_override() const { return network_override_; }

  // Links. Only web addresses are opened; anything else is refused with a warning.
  bool open_url(std::string_view url);
  const std::vector<std::string>& opened_urls() const { return opened_urls_; }

  // Quitting is a request the main loop honours at the end of the frame.
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }
  // The game started again in the same process (the soak's relaunch).
  void clear_quit_request() { quit_requested_ = false; }

  // Focus. Listeners hear changes only, so a repeated report from the system is not a second
  // "focus regained" for the scripts.
  void notify_focus(bool has_focus);
  bool has_focus() const { return has_focus_; }
  int add_focus_listener(std::function<void(bool)> listener);
  void remove_focus_listener(int id) { focus_listeners_.erase(id); }

  void vibrate();
  int vibration_count() const { return vibration_count_; }

  void set_screen_sleep(ScreenSleep mode);
  ScreenSleep screen_sleep() const { return screen_sleep_; }

  // Local clock in 100 ns ticks since 0001-01-01 local time. Unpinned it follows the system clock
  // (plus any move); pinned it stands at a value and advances only through advance_clock, which
  // the engine calls every frame with the real time passed, so tests are deterministic.
  std::uint64_t clock_ticks() const;
  void set_clock_ticks(std::uint64_t ticks);
  void unpin_clock();
  bool clock_pinned() const { return pinned_ticks_.has_value(); }
  void advance_clock(double real_seconds);
  // Shifts the clock by seconds (negative goes back), pinned or not.
  void move_clock(double seconds);

 protected:
  virtual Reachability detect_reachability() const = 0;
  virtual void do_open_url(const std::string& url) = 0;
  virtual void do_vibrate() = 0;
  virtual void apply_screen_sleep(ScreenSleep mode) = 0;
  virtual std::uint64_t system_clock_ticks() const;

 private:
  std::optional<bool> network_override_;
  std::vector<std::string> opened_urls_;
  bool quit_requested_ = false;
  bool has_focus_ = true;
  std::map<int, std::function<void(bool)>> focus_listeners_;
  int next_focus_listener_ = 1;
  int vibration_count_ = 0;
  ScreenSleep screen_sleep_ = ScreenSleep::system;
  std::optional<std::uint64_t> pinned_ticks_;
  double pinned_fraction_ = 0;  // sub-tick remainder of advance_clock, so frames add up exactly
  std::int64_t clock_offset_ticks_ = 0;
};

}  // namespace engine
