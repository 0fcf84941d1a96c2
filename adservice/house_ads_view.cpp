#include "adservice/house_ads_view.h"

#include "adservice/house_ad_service.h"

namespace adservice {

void HouseAdsView::on_created() { build(); }

void HouseAdsView::on_frame() {
  if (!service) return;
  service->tick(object().world().time().real);
  sync();
}

void HouseAdsView::CloseInterstitial() {
  if (service) service->close_interstitial();
}

void HouseAdsView::CloseVideo() {
  if (service) service->close_video();
}

void HouseAdsView::build() { built_ = true; }

void HouseAdsView::sync() {}

namespace {
const engine::Registration<HouseAdsView> view_type("HouseAdsView", [](auto& t) {
  t.handler("CloseInterstitial", &HouseAdsView::CloseInterstitial);
  t.handler("CloseVideo", &HouseAdsView::CloseVideo);
});
}  // namespace

}  // namespace adservice
