#pragma once
// The ad service behind the game's ad placement facade: banners by slot, an interstitial, and a
// rewarded video with a reward callback and a not-available callback. The facade relies on these
// six operations only. A real ad network can replace the house service behind this interface.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace adservice {

using Callback = std::function<void()>;

// How the service answers; a setting so that every case can be played and tested.
enum class InterstitialFill { ready, none };
enum class RewardedOutcome { watch, close, unavailable };

struct Fill {
  InterstitialFill interstitial = InterstitialFill::ready;
  RewardedOutcome rewarded = RewardedOutcome::watch;
};

class AdService {
 public:
  virtual ~AdService() = default;
  virtual void show_banner(int slot) = 0;
  virtual void hide_banner(int slot) = 0;
  virtual void hide_all_banners() = 0;
  virtual void show_interstitial() = 0;
  virtual void show_rewarded_video(Callback reward, Callback not_available) = 0;
  virtual void show_rewarded_video_with_loading(Callback reward, Callback not_available) = 0;

  // The most recent calls, oldest first: "hide-all", "show N", "hide N", "interstitial", "rewarded",
  // "rewarded-loading". A long run keeps the last kRecentCalls only.
  static constexpr std::size_t kRecentCalls = 1000;
  const std::vector<std::string>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  // How many calls of each kind ("interstitial", "rewarded", ...) were made, since the process
  // started; a long run's calls() keeps only the recent ones.
  std::uint64_t total(std::string_view kind) const {
    auto it = totals_.find(kind);
    return it == totals_.end() ? 0 : it->second;
  }
  Fill fill;

 protected:
  void record(std::string call) {
    const std::string kind = call.substr(0, call.find(' '));
    if (auto it = totals_.find(kind); it != totals_.end()) ++it->second;
    else totals_.emplace(kind, 1);
    if (calls_.size() == kRecentCalls) calls_.erase(calls_.begin());  // calls are few a minute: cheap
    calls_.push_back(std::move(call));
  }

 private:
  std::vector<std::string> calls_;
  std::map<std::string, std::uint64_t, std::less<>> totals_;
};

// The service's own single static instance; the house service unless one was installed.
AdService& service();
void install(std::unique_ptr<AdService> replacement);
// Parses "interstitial ready|none" / "rewarded watch|close|unavailable"; false on other words.
bool apply_fill_setting(Fill& fill, const std::string& format, const std::string& answer);

}  // namespace adservice
