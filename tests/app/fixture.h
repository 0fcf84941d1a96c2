/*
 * Supplies the scenes as builder functions, plus helpers that make a host, run a script on it and
 * hold a temporary folder. make_host only registers the builders, so a caller has to load a scene
 * before looking for objects. Creation order and the numbers set here are part of what the tests
 * expect.
 */
#pragma once
// A small game built in code for the console tests: a menu scene with scripts, objects and a
// canvas of buttons, and a second scene to load.
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/console.h"
#include "app/game_host.h"
#include "engine/base/log.h"
#include "engine/components/ui.h"
#include "gadget.h"

namespace apptest {

// Boxes are 200 by 80 and the menu spaces them 400 across and 200 down, so they stay apart unless
// given the same position.
inline engine::GameObject* ui_box(engine::World& w, const std::string& name, engine::GameObject* parent, float x,
                                  float y, bool button = true) {
  engine::GameObject* o = w.create_object(name, parent);
  auto* rt = o->add<engine::RectTransform>();
  rt->anchored_position = {x, y, 0};
  rt->size = {200, 80, 0};
  o->add<engine::Image>();
  if (button) o->add<engine::Button>();
  return o;
}

inline void build_menu(engine::World& w) {
  using engine::GameObject;
  GameObject* stage = w.create_object("Stage");
  GameObject* box = w.create_object("Box", stage);
  box->local().position = {1, 0, 0};
  auto* g = stage->add<Gadget>();
  g->target = box;
  for (int i = 0; i < 3; ++i) {
    GameObject* car = w.create_object("Car" + std::to_string(i));
    car->local().position = {0, 0, 10.0f * static_cast<float>(i)};
    car->set_tag("Car");
    g->player.push_back(car);
  }
  // Hidden is created before Shown and has a different size, so a read of @Widget.size tells which
  // one was picked: 9 means the inactive one was passed over.
  GameObject* hidden = w.create_object("Hidden");
  hidden->add<Widget>()->size = 1;
  hidden->set_active(false);
  w.create_object("Shown")->add<Widget>()->size = 9;

  GameObject* canvas = w.create_object("Canvas");
  canvas->add<engine::Canvas>();
  GameObject* panel = ui_box(w, "Panel", canvas, 400, -200, false);
  panel->get<engine::Image>()->raycast_target = false;
  GameObject* play = ui_box(w, "Play", canvas, -400, -200);
  // This binding targets the object itself: the component handle is empty, and SetActive gets
  // false, aimed at Panel.
  play->get<engine::Button>()->onClick.bindings.push_back({engine::ObjectHandle{panel->id()}, {}, "SetActive", false});
  GameObject* label = w.create_object("Label", play);
  label->add<engine::Text>()->raycast_target = true;  // a label over its button still presses it
  ui_box(w, "Locked", canvas, -400, 0)->get<engine::Button>()->interactable = false;
  ui_box(w, "Covered", canvas, 0, 0);
  // Same position and size as Covered and created after it, with an image but no button.
  ui_box(w, "Cover", canvas, 0, 0, false);
  ui_box(w, "Off", canvas, 400, 0)->set_active(false);
  ui_box(w, "Plain", canvas, 0, 200, false);
  GameObject* go = ui_box(w, "Go", canvas, 400, 200);
  // This binding names a component too; go_play is a handler name registered in gadget.cpp.
  go->get<engine::Button>()->onClick.bindings.push_back(
      {engine::ObjectHandle{stage->id()}, engine::ComponentHandle{g->id()}, "go_play", {}});
}

inline void build_play(engine::World& w) { w.create_object("PlayRoot"); }

// A host over the code-built scenes; the store is in memory unless a data folder is given.
inline std::unique_ptr<app::GameHost> make_host(std::filesystem::path data_dir = {}) {
  engine::log::set_echo(false);
  app::HostSettings s;
  s.data_dir = std::move(data_dir);
  auto host = std::make_unique<app::GameHost>(s);
  // Position in this list is the scene index: Menu is 0, Play is 1.
  host->world().set_build_order({{"Menu", "", build_menu}, {"Play", "", build_play}});
  return host;
}

struct RunResult {
  int status = -1;
  std::string out, err;
};

// The script is read from the string; file is only the name passed along with it.
inline RunResult run(app::GameHost& host, const std::string& script, const std::string& file = "t.scn") {
  std::istringstream in(script);
  std::ostringstream out, err;
  RunResult r;
  r.status = app::console::run_script(host, in, file, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// A fresh, empty folder under the system's temporary folder, removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    static int serial = 0;
    // The process id keeps parallel test runs apart, and the serial keeps folders within one run
    // apart. A leftover folder with the same name is emptied first.
    path = std::filesystem::temp_directory_path() /
           ("citydrive-app-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    // The error_code form does not throw on a file system error, which would end the program if it
    // escaped a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace apptest
