/*
 * Every method forwards to the gamemanager method of the same name through one template, and the
 * registration at the end makes the methods available to button bindings. The component keeps no
 * state of its own.
 */
#include "game/level/director_buttons.h"

#include "engine/core/reflect.h"
#include "game/level/gamemanager.h"

namespace {
// The handler is a template argument, so its target is fixed at compile time; it must be a
// gamemanager method that takes nothing and returns void.
template <void (gamemanager::*Handler)()>
void pass_on() {
  // `inst` is read at each press rather than kept, so the press reaches whichever director set it
  // last.
  if (gamemanager* director = gamemanager::inst.get()) (director->*Handler)();
}
}  // namespace

void DirectorButtons::startbtn() { pass_on<&gamemanager::startbtn>(); }
void DirectorButtons::Streeingctrl1() { pass_on<&gamemanager::Streeingctrl1>(); }
void DirectorButtons::Buttonctrl1() { pass_on<&gamemanager::Buttonctrl1>(); }
void DirectorButtons::cam() { pass_on<&gamemanager::cam>(); }
void DirectorButtons::cam1() { pass_on<&gamemanager::cam1>(); }
void DirectorButtons::pause() { pass_on<&gamemanager::pause>(); }
void DirectorButtons::resume() { pass_on<&gamemanager::resume>(); }
void DirectorButtons::Home() { pass_on<&gamemanager::Home>(); }
void DirectorButtons::restart() { pass_on<&gamemanager::restart>(); }
void DirectorButtons::next() { pass_on<&gamemanager::next>(); }
void DirectorButtons::next1() { pass_on<&gamemanager::next1>(); }
void DirectorButtons::gotohome() { pass_on<&gamemanager::gotohome>(); }
void DirectorButtons::exitbtngame() { pass_on<&gamemanager::exitbtngame>(); }

namespace {
// A new button needs both a forwarding method above and an entry here. The strings are the names
// that bindings refer to, so their spelling has to stay as it is, even where it looks odd.
const engine::Registration<DirectorButtons> director_buttons_type("DirectorButtons", [](auto& t) {
  t.handler("startbtn", &DirectorButtons::startbtn);
  t.handler("Streeingctrl1", &DirectorButtons::Streeingctrl1);
  t.handler("Buttonctrl1", &DirectorButtons::Buttonctrl1);
  t.handler("cam", &DirectorButtons::cam);
  t.handler("cam1", &DirectorButtons::cam1);
  t.handler("pause", &DirectorButtons::pause);
  t.handler("resume", &DirectorButtons::resume);
  t.handler("Home", &DirectorButtons::Home);
  t.handler("restart", &DirectorButtons::restart);
  t.handler("next", &DirectorButtons::next);
  t.handler("next1", &DirectorButtons::next1);
  t.handler("gotohome", &DirectorButtons::gotohome);
  t.handler("exitbtngame", &DirectorButtons::exitbtngame);
});
}  // namespace
