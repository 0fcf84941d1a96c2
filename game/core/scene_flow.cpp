/*
 * Carries the game from its first scene to the main menu: one component jumps to a fixed build
 * index, splash loads "Loading" after timed waits, and Loading stays until acceptbtn leads on to
 * "Mainmenu". Object references are tested before use, so an unset one skips its step without
 * stopping the flow.
 */
#include "game/core/scene_flow.h"

#include "engine/platform/platform.h"

namespace {
constexpr int kSplashBuildIndex = 1;
}

void SceneLoad::on_start() { engine::load_scene(kSplashBuildIndex); }

void splash::on_start() { start(loadingcll()); }

engine::Sequence splash::loadingcll() {
  co_await engine::wait_seconds(1);
  if (auto* s = sound.get()) s->set_active(true);
  // Runs after the first wait, so the scene changes about 11 seconds after the start, whether or
  // not a sound object is set.
  co_await engine::wait_seconds(10);
  engine::load_scene("Loading");
}

void Loading::on_start() { start(Menucll()); }

// Ends once the notice is up; loading the menu is left to acceptbtn.
engine::Sequence Loading::Menucll() {
  co_await engine::wait_seconds(0.5);
  if (auto* notice = privacypolicy.get()) notice->set_active(true);
}

void Loading::acceptbtn() { start(acceptbtncll()); }

engine::Sequence Loading::acceptbtncll() {
  // Shown before the wait, so the panel is up during the second that precedes the load.
  if (auto* panel = loading2.get()) panel->set_active(true);
  co_await engine::wait_seconds(1);
  engine::load_scene("Mainmenu");
}

void Loading::OpenURL(std::string url) {
  // The platform opens web addresses only; anything else is refused there with a log line.
  if (auto* platform = engine::world().platform()) platform->open_url(url);
}

namespace {
const engine::Registration<SceneLoad> scene_load_type("SceneLoad", [](auto&) {});

const engine::Registration<splash> splash_type("splash", [](auto& t) {
  t.field("splash1", &splash::splash1);
  t.field("splash2", &splash::splash2);
  t.field("sound", &splash::sound);
  t.sequence("loadingcll", &splash::loadingcll);
});

const engine::Registration<Loading> loading_type("Loading", [](auto& t) {
  t.field("loadind1", &Loading::loadind1);
  t.field("privacypolicy", &Loading::privacypolicy);
  t.field("loading2", &Loading::loading2);
  t.handler("acceptbtn", &Loading::acceptbtn);
  t.handler("OpenURL", &Loading::OpenURL);
  t.sequence("Menucll", &Loading::Menucll);
  t.sequence("acceptbtncll", &Loading::acceptbtncll);
});
}  // namespace
