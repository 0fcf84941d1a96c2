/*
 * Draws the house ads as a tree of UI objects built once and then switched on and off. build()
 * creates eight banners, the interstitial card and the video card, all hidden; sync() finds them
 * again by name and copies the service's state onto them. Every frame the view first passes the
 * real time to the service and then syncs, so the countdown follows the clock. Close buttons go
 * the other way, through handlers registered by name that call the service.
 */
#include "adservice/house_ads_view.h"

#include <cmath>
#include <string>

#include "adservice/house_ad_service.h"
#include "engine/components/text_table.h"
#include "engine/components/ui.h"

namespace adservice {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

using engine::text::Key;

struct Placement {
  Vec3 anchor;  // also the pivot: the banner hugs that corner or edge
  Vec3 size;    // reference pixels
  const Key& headline;
};

const Key kAdTag{"ads.tag"};
const Key kInstall{"ads.install"};
const Key kHeadlines[HouseAdService::kSlots] = {Key{"ads.banner.0"}, Key{"ads.banner.1"}, Key{"ads.banner.2"},
                                                Key{"ads.banner.3"}, Key{"ads.banner.4"}, Key{"ads.banner.5"},
                                                Key{"ads.banner.6"}, Key{"ads.banner.7"}};
const Key kInterstitialHeadline{"ads.interstitial.headline"};
const Key kSponsored{"ads.interstitial.sponsored"};
const Key kVideoTitle{"ads.video.title"};
const Key kVideoLoading{"ads.video.loading"};
const Key kRewardIn{"ads.video.reward_in"};  // "{}": whole seconds left

// Banner slots as a phone lays them out: small 320x50 strips, medium 300x250 rectangles, adaptive
// strips as wide as the screen allows. A banner takes the touches that land on it, so scenes keep
// their buttons out of these rectangles (tests/game/banner_layout_test.cpp holds them to it).
const Placement kSlots[HouseAdService::kSlots] = {
    {{0.5f, 0, 0}, {320, 50, 0}, kHeadlines[0]},
    {{0, 0, 0}, {320, 50, 0}, kHeadlines[1]},
    {{1, 0, 0}, {320, 50, 0}, kHeadlines[2]},
    {{0, 1, 0}, {300, 250, 0}, kHeadlines[3]},
    {{1, 1, 0}, {300, 250, 0}, kHeadlines[4]},
    {{0.5f, 0, 0}, {728, 60, 0}, kHeadlines[5]},
    {{0, 0, 0}, {468, 60, 0}, kHeadlines[6]},
    {{1, 0, 0}, {468, 60, 0}, kHeadlines[7]},
};

// One colour for each banner slot, indexed by slot number, so a new slot needs an entry here as
// well as in kHeadlines and kSlots.
const Color kBannerColours[] = {{0.98f, 0.75f, 0.18f, 1}, {0.2f, 0.6f, 0.95f, 1}, {0.3f, 0.8f, 0.45f, 1},
                                {0.9f, 0.3f, 0.35f, 1},   {0.55f, 0.35f, 0.9f, 1}, {0.98f, 0.55f, 0.2f, 1},
                                {0.2f, 0.75f, 0.8f, 1},   {0.95f, 0.4f, 0.7f, 1}};

// Both anchors sit on one point, so the object keeps the given size whatever the parent's size;
// `pos` is the pivot's distance from that point, with y growing downwards.
GameObject* make(GameObject* parent, const std::string& name, Vec3 anchor, Vec3 pivot, Vec3 pos, Vec3 size) {
  GameObject* o = parent->world().create_object(name, parent);
  auto* r = o->add<engine::RectTransform>();
  r->anchor_min = anchor;
  r->anchor_max = anchor;
  r->pivot = pivot;
  r->anchored_position = pos;
  r->size = size;
  return o;
}

// Anchors on opposite corners and no size of its own make the object cover its parent.
GameObject* stretch(GameObject* parent, const std::string& name) {
  GameObject* o = parent->world().create_object(name, parent);
  auto* r = o->add<engine::RectTransform>();
  r->anchor_min = {0, 0, 0};
  r->anchor_max = {1, 1, 0};
  r->size = {0, 0, 0};
  return o;
}

engine::Image* fill(GameObject* o, Color c, const std::string& picture = "") {
  auto* img = o->add<engine::Image>();
  img->color = c;
  img->picture = picture;
  return img;
}

engine::Text* label(GameObject* o, const std::string& text, int size, Color c, bool bold = false) {
  auto* t = o->add<engine::Text>();
  t->text = text;
  t->font_size = size;
  t->color = c;
  t->bold = bold;
  t->alignment = "center";
  return t;
}

// A medium rectangle reads as a promotion for a game: its artwork (the skyline with the car's
// badge), the headline under it and a call to act.
void rectangle_art(GameObject* banner, const std::string& headline) {
  // The parts are stacked to fit a height of 250: artwork from 24 to 156, headline from 160 to
  // 206, button from 208 to 240. Offsets from the bottom edge are negative, so the headline's
  // lower edge is at 250 - 44 = 206.
  GameObject* art = make(banner, "Art", {0.5f, 0, 0}, {0.5f, 0, 0}, {0, 24, 0}, {276, 132, 0});
  fill(art, {1, 1, 1, 1}, "background");
  GameObject* badge = make(art, "Badge", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}, {84, 84, 0});
  fill(badge, {1, 1, 1, 1}, "icon.car");
  label(make(banner, "Headline", {0.5f, 1, 0}, {0.5f, 1, 0}, {0, -44, 0}, {288, 46, 0}), headline, 22,
        {1, 1, 1, 1}, true);
  GameObject* cta = make(banner, "Install", {0.5f, 1, 0}, {0.5f, 1, 0}, {0, -10, 0}, {132, 32, 0});
  fill(cta, {1, 1, 1, 1}, "button.green");
  label(stretch(cta, "Label"), kInstall(), 18, {1, 1, 1, 1}, true);
}

// Binds the button by object id, component id and handler name. The path must lead to a live
// object that already carries the HouseAdsView, and the name must be one registered at the end of
// the file.
void close_button(GameObject* parent, const std::string& handler_target_path, const std::string& handler) {
  GameObject* b = make(parent, "Close", {1, 0, 0}, {1, 0, 0}, {-24, 24, 0}, {64, 64, 0});
  fill(b, {1, 1, 1, 1}, "icon.close");
  auto* button = b->add<engine::Button>();
  GameObject* target = parent->world().find_path(handler_target_path);
  engine::EventBinding bind;
  bind.object = {target->id()};
  bind.component = {target->get<HouseAdsView>()->id()};
  bind.handler = handler;
  button->onClick.bindings.push_back(bind);
}

}  // namespace

// Null when the installed service is of another class; the callers then leave the service and the
// screen alone.
HouseAdService* HouseAdsView::house() { return dynamic_cast<HouseAdService*>(&adservice::service()); }

void HouseAdsView::on_created() { build(); }

void HouseAdsView::on_frame() {
  // Ticking comes before the sync below, so a video that ends in this frame is hidden in the same
  // frame, and otherwise the countdown shows the new time.
  if (HouseAdService* s = house()) s->tick(object().world().time().real);
  sync();
}

void HouseAdsView::CloseInterstitial() {
  if (HouseAdService* s = house()) s->close_interstitial();
}

void HouseAdsView::CloseVideo() {
  if (HouseAdService* s = house()) s->close_video();
}

void HouseAdsView::build() {
  // A second call would add a second canvas and duplicate children under the same names, which
  // sync() could not tell apart.
  if (built_) return;
  built_ = true;
  GameObject& root = object();
  auto* canvas = root.add<engine::Canvas>();
  canvas->sort_order = 1000;  // above every scene's UI and the facade's loading panel

  for (int i = 0; i < HouseAdService::kSlots; ++i) {
    const Placement& p = kSlots[i];
    // Moves the banner 8 pixels inward from the edges it touches: anchor (1, 1) gives (-8, -8),
    // while (0.5, 0) stays centred and moves down by 8.
    Vec3 offset{p.anchor.x == 0 ? 8.0f : p.anchor.x == 1 ? -8.0f : 0.0f, p.anchor.y == 0 ? 8.0f : -8.0f, 0};
    GameObject* banner = make(&root, "Banner" + std::to_string(i), p.anchor, p.anchor, offset, p.size);
    fill(banner, kBannerColours[i], "panel");
    GameObject* tag = make(banner, "AdTag", {0, 0, 0}, {0, 0, 0}, {4, 3, 0}, {30, 16, 0});
    fill(tag, {1, 0.85f, 0.1f, 1});
    label(tag, kAdTag(), 12, {0.1f, 0.1f, 0.1f, 1}, true);
    // Tells the 250-high rectangles, which have room for artwork, from the strips 50 or 60 high,
    // which get a headline alone.
    if (p.size.y > 100) {
      rectangle_art(banner, p.headline());
    } else {
      label(stretch(banner, "Headline"), p.headline(), 20, {1, 1, 1, 1}, true);
    }
    // Starts hidden; sync() shows it once the service says the slot is on.
    banner->set_active(false);
  }

  GameObject* card = stretch(&root, "Interstitial");
  fill(card, {0.04f, 0.05f, 0.09f, 1});
  GameObject* art = make(card, "Art", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, -40, 0}, {600, 300, 0});
  fill(art, {1, 1, 1, 1}, "logo");
  label(make(card, "Headline", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 190, 0}, {900, 60, 0}),
        kInterstitialHeadline(), 40, {1, 1, 1, 1}, true);
  label(make(card, "Sponsored", {0.5f, 0, 0}, {0.5f, 0, 0}, {0, 24, 0}, {300, 30, 0}), kSponsored(), 20,
        {0.7f, 0.75f, 0.85f, 1});
  // The root's own path is passed because the handlers belong to this component, which sits on the
  // root.
  close_button(card, root.path(), "CloseInterstitial");
  card->set_active(false);

  GameObject* video = stretch(&root, "RewardedVideo");
  fill(video, {0.02f, 0.02f, 0.04f, 1});
  GameObject* screen = make(video, "Screen", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, -30, 0}, {800, 450, 0});
  fill(screen, {1, 1, 1, 1}, "sky");
  label(make(screen, "Title", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}, {780, 80, 0}), kVideoTitle(), 64,
        {1, 1, 1, 1}, true);
  // The text starts empty and sync() writes it while a video is open, finding the object by the
  // name "Countdown"; the same goes for "Progress" below.
  label(make(video, "Countdown", {0.5f, 1, 0}, {0.5f, 1, 0}, {0, -70, 0}, {600, 44, 0}), "", 30, {1, 1, 1, 1});
  GameObject* bar = make(video, "Progress", {0.5f, 1, 0}, {0.5f, 1, 0}, {0, -40, 0}, {800, 10, 0});
  auto* bar_image = fill(bar, {0.98f, 0.75f, 0.18f, 1});
  bar_image->fill_method = "horizontal";
  close_button(video, root.path(), "CloseVideo");
  video->set_active(false);
}

// Reads the service and changes nothing in it, so it can be called after any change and again
// every frame. Before build() it returns, since there are no children to update.
void HouseAdsView::sync() {
  HouseAdService* service = house();
  if (!service || !built_) return;
  GameObject& root = object();
  // The child names must stay the ones build() gives; a child that is not found is skipped.
  for (int i = 0; i < HouseAdService::kSlots; ++i)
    if (GameObject* b = root.child("Banner" + std::to_string(i))) b->set_active(service->banner_shown(i));
  if (GameObject* card = root.child("Interstitial")) card->set_active(service->interstitial_open());
  GameObject* video = root.child("RewardedVideo");
  if (!video) return;
  video->set_active(service->video_open());
  if (!service->video_open()) return;
  double left = service->video_seconds_left();
  // More time left than the video lasts can come only from the loading lead, so 5.6 shows the
  // loading text and an empty bar. With 4.2 left the countdown rounds up to 5 and the bar stands
  // at 1 - 4.2 / 5 = 0.16.
  bool loading = left > HouseAdService::kVideoSeconds;
  if (auto* t = video->find("Countdown")->get<engine::Text>())
    t->text = loading ? kVideoLoading() : kRewardIn({std::to_string(static_cast<int>(std::ceil(left)))});
  if (auto* img = video->find("Progress")->get<engine::Image>())
    img->fill_amount = loading ? 0.0f : static_cast<float>(1.0 - left / HouseAdService::kVideoSeconds);
}

namespace {
// The strings are what close_button() stores in its bindings, so renaming a handler means changing
// both places.
const engine::Registration<HouseAdsView> view_type("HouseAdsView", [](auto& t) {
  t.handler("CloseInterstitial", &HouseAdsView::CloseInterstitial);
  t.handler("CloseVideo", &HouseAdsView::CloseVideo);
});
}  // namespace

}  // namespace adservice
