/*
 * Holds the process's one ad service in a function-local static, builds the house service on the
 * first request when none is installed, and turns the words of a fill setting into enum values.
 */
#include "adservice/ad_service.h"

#include "adservice/house_ad_service.h"

namespace adservice {
namespace {
std::unique_ptr<AdService>& slot() {
  static std::unique_ptr<AdService> s;
  return s;
}
}  // namespace

AdService& service() {
  if (!slot()) slot() = std::make_unique<HouseAdService>();
  return *slot();
}

// Destroys the service held until now, so a reference taken from service() earlier must not be
// used afterwards.
void install(std::unique_ptr<AdService> replacement) { slot() = std::move(replacement); }

// On false `fill` is left as it was; on true one of its two fields has changed.
bool apply_fill_setting(Fill& fill, const std::string& format, const std::string& answer) {
  if (format == "interstitial") {
    if (answer == "ready") fill.interstitial = InterstitialFill::ready;
    else if (answer == "none") fill.interstitial = InterstitialFill::none;
    else return false;
    return true;
  }
  if (format == "rewarded") {
    if (answer == "watch") fill.rewarded = RewardedOutcome::watch;
    else if (answer == "close") fill.rewarded = RewardedOutcome::close;
    else if (answer == "unavailable") fill.rewarded = RewardedOutcome::unavailable;
    else return false;
    return true;
  }
  return false;
}

}  // namespace adservice
