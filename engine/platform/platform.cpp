#include "engine/platform/platform.h"

#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/platform/clock.h"
#include "engine/platform/url.h"

namespace engine {
namespace {

// Adds a signed tick count without wrapping past either end of the range.
std::uint64_t add_ticks(std::uint64_t base, std::int64_t delta) {
  if (delta < 0) {
    const auto back = static_cast<std::uint64_t>(-(delta + 1)) + 1;
    return back > base ? 0 : base - back;
  }
  const auto forward = static_cast<std::uint64_t>(delta);
  return forward > std::numeric_limits<std::uint64_t>::max() - base ? std::numeric_limits<std::uint64_t>::max()
                                                                    : base + forward;
}

// Whole ticks from a double, saturated to the int64 range (which the conversion needs).
std::int64_t to_ticks(double ticks) {
  constexpr double limit = 9.0e18;
  return static_cast<std::int64_t>(std::fmax(-limit, std::fmin(limit, ticks)));
}

std::int64_t seconds_to_ticks(double seconds) {
  return to_ticks(std::round(seconds * static_cast<double>(ticks_per_second)));
}

std::int64_t add_offset(std::int64_t offset, std::int64_t delta) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(offset, delta, &sum)) {
    return delta < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return sum;
}

// A refused address goes to the log; keep control bytes out of the line and its length bounded.
std::string printable(std::string_view text) {
  constexpr std::size_t max_shown = 200;
  std::string out;
  for (char c : text.substr(0, max_shown)) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out += fmt::format("\\x{:02x}", u);
    } else {
      out += c;
    }
  }
  if (text.size() > max_shown) out += "...";
  return out;
}

}  // namespace

Platform::Reachability Platform::reachability() const {
  if (network_override_) return *network_override_ ? Reachability::local_network : Reachability::not_reachable;
  return detect_reachability();
}

bool Platform::open_url(std::string_view url) {
  if (!is_web_url(url)) {
    log::warning("refused to open \"{}\": only http and https links are opened", printable(url));
    return false;
  }
  opened_urls_.emplace_back(url);
  do_open_url(opened_urls_.back());
  return true;
}

void Platform::notify_focus(bool has_focus) {
  if (has_focus == has_focus_) return;
  has_focus_ = has_focus;
  // A listener may remove itself or another one while we call them: walk a copy of the ids and
  // look each one up again.
  std::vector<int> ids;
  for (const auto& [id, listener] : focus_listeners_) ids.push_back(id);
  for (int id : ids) {
    auto it = focus_listeners_.find(id);
    if (it == focus_listeners_.end()) continue;
    auto listener = it->second;  // survives its own removal during the call
    listener(has_focus);
  }
}

int Platform::add_focus_listener(std::function<void(bool)> listener) {
  const int id = next_focus_listener_++;
  focus_listeners_.emplace(id, std::move(listener));
  return id;
}

void Platform::vibrate() {
  ++vibration_count_;
  do_vibrate();
}

void Platform::set_screen_sleep(ScreenSleep mode) {
  screen_sleep_ = mode;
  apply_screen_sleep(mode);
}

std::uint64_t Platform::clock_ticks() const {
  if (pinned_ticks_) return *pinned_ticks_;
  return add_ticks(system_clock_ticks(), clock_offset_ticks_);
}

void Platform::set_clock_ticks(std::uint64_t ticks) {
  pinned_ticks_ = ticks;
  pinned_fraction_ = 0;
}

void Platform::unpin_clock() {
  pinned_ticks_.reset();
  pinned_fraction_ = 0;
}

void Platform::advance_clock(double real_seconds) {
  // Unpinned, the system clock moves by itself; real time never runs backwards.
  if (!pinned_ticks_ || !(real_seconds > 0) || !std::isfinite(real_seconds)) return;
  const double ticks = pinned_fraction_ + real_seconds * static_cast<double>(ticks_per_second);
  const double whole = std::floor(ticks);
  pinned_fraction_ = ticks - whole;
  *pinned_ticks_ = add_ticks(*pinned_ticks_, to_ticks(whole));
}

void Platform::move_clock(double seconds) {
  if (!std::isfinite(seconds)) return;
  const std::int64_t delta = seconds_to_ticks(seconds);
  if (pinned_ticks_) {
    *pinned_ticks_ = add_ticks(*pinned_ticks_, delta);
  } else {
    clock_offset_ticks_ = add_offset(clock_offset_ticks_, delta);
  }
}

std::uint64_t Platform::system_clock_ticks() const { return local_ticks_now(); }

}  // namespace engine
