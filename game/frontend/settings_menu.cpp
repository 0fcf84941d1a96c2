/*
 * Ties the settings panel's controls to the stored settings. A change usually runs one way: the
 * handler checks its input, writes a key, has player_settings apply it and then redraws from the
 * values read back, so the widgets follow the stored state. Rebinding is spread over frames
 * instead: listen() starts the shared capture, on_frame() polls it until it has ended, binds and
 * stores the result, and finish_listening() returns the menu to rest. The member listening links
 * those steps, and showing_ keeps slider moves made by show_all() from being written back.
 */
#include "game/frontend/settings_menu.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/components/key_bindings.h"
#include "engine/components/text_table.h"
#include "engine/core/graphics_settings.h"
#include "game/analytics/play_record.h"
#include "game/core/player_settings.h"
#include "game/core/settings_keys.h"
#include "game/world/surroundings.h"
#include "vehicle/vehicle_settings.h"

namespace {

// The actions' names on the rebinding notice, by action number.
constexpr const char* kActionTitles[] = {"settings.action.accelerate", "settings.action.brake",
                                         "settings.action.steer_left", "settings.action.steer_right",
                                         "settings.action.handbrake",  "settings.action.run"};

// Sets each mark on or off in one pass, so a chosen value that matches no place, such as -1, turns
// the whole row off.
void mark(const std::vector<engine::Ref<engine::GameObject>>& marks, int chosen) {
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (auto* m = marks[i].get()) m->set_active(static_cast<int>(i) == chosen);
}

// Calls set_active() just when the object's own state differs, which matters because on_frame()
// comes through here on each frame for the fullscreen mark.
void show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (auto* g = o.get(); g && g->active_self() != on) g->set_active(on);
}

void say(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (auto* t = label.get()) t->text = text;
}

// How pad controls read on a label: the letters as printed on the pad, the rest in words.
std::string pad_title(const std::string& name) {
  static const std::pair<const char*, const char*> titles[] = {
      {"a", "A"},
      {"x", "X"},
      {"y", "Y"},
      {"leftshoulder", "LB"},
      {"rightshoulder", "RB"},
      {"lefttrigger", "LT"},
      {"righttrigger", "RT"},
      {"leftstick", "settings.pad.leftstick"},
      {"rightstick", "settings.pad.rightstick"},
      {"dpup", "settings.pad.dpup"},
      {"dpdown", "settings.pad.dpdown"},
      {"dpleft", "settings.pad.dpleft"},
      {"dpright", "settings.pad.dpright"}};
  // Titles starting with "settings." are text table keys and are looked up; the others are shown
  // as they stand. A name not in the table is shown unchanged, and an empty one becomes "-".
  for (const auto& [n, t] : titles)
    if (name == n) return std::string_view(t).starts_with("settings.") ? engine::text::lookup(t) : t;
  return name.empty() ? "-" : name;
}

std::string quality_summary(int level) {
  const player_settings::Preset p = player_settings::preset(level);
  using engine::text::lookup;
  // A traffic share of 1 or more reads as busy, 0.5 up to just under 1 as lighter, and less as
  // quiet: 0.7 gives lighter. The render scale is shown in percent, so 0.75 becomes "75".
  const char* life = p.traffic >= 1     ? "settings.quality.busy"
                     : p.traffic >= 0.5f ? "settings.quality.lighter"
                                         : "settings.quality.quiet";
  return engine::text::format(
      p.mirror ? "settings.quality.summary_mirror" : "settings.quality.summary",
      {lookup(p.shadows ? "settings.quality.shadows" : "settings.quality.no_shadows"),
       std::to_string(static_cast<int>(p.draw_distance)), std::to_string(static_cast<int>(std::lround(p.render_scale * 100))),
       lookup(life)});
}

}  // namespace

void SettingsMenu::on_start() { instance = this; }

// The listening state is cleared before the redraw so that no label comes up as "..." from an
// earlier showing. ShowPage() then reapplies the remembered page, and with listening at -1 it has
// no rebind to cancel.
void SettingsMenu::on_enable() {
  listening = -1;
  show_all();
  ShowPage(page);
}

// A hidden panel must not leave the shared capture waiting, since the next key pressed would be
// taken for a binding nobody is being asked for.
void SettingsMenu::on_disable() {
  if (listening >= 0) CancelRebind();
}

void SettingsMenu::on_frame() {
  // F11 may change it while the panel is up.
  show(fullscreenMark, engine::graphics_settings().fullscreen);
  if (listening < 0) return;
  engine::BindingCapture& capture = engine::binding_capture();
  // The capture clears its own flag once it has finished, so while the flag is still up there is
  // no result to read yet.
  if (capture.listening) return;
  // The front end heard a key or pad control (or a cancel, which leaves both empty).
  const auto action = static_cast<engine::DriveAction>(listening);
  // Input of the wrong kind binds nothing: a pad control heard while a key is awaited leaves the
  // key empty, and both branches are passed over. The listening still ends below, and the old
  // binding stays.
  if (!listeningPad && !capture.key.empty()) {
    engine::key_bindings().bind_key(action, capture.key);
  } else if (listeningPad && engine::bindable_pad_control(capture.pad)) {
    engine::key_bindings().bind_pad(action, capture.pad);
  }
  // Store the whole table: a swap moved another action's key too.
  const engine::KeyBindings& b = engine::key_bindings();
  // An action still on its default with nothing stored gets no entry. One that already has an
  // entry is written even when it is back on its default; otherwise the older stored key would
  // remain and return when the bindings are next loaded.
  for (int i = 0; i < engine::drive_action_count; ++i) {
    const auto a = static_cast<engine::DriveAction>(i);
    if (b.key(a) != engine::KeyBindings::defaults().key(a) || stored::KeyBinding(a).exists())
      stored::KeyBinding(a).set(b.key(a));
    if (b.pad_control(a) != engine::KeyBindings::defaults().pad_control(a) || stored::PadBinding(a).exists())
      stored::PadBinding(a).set(b.pad_control(a));
  }
  finish_listening();
}

// Takes the larger of the tab count and the highest page number in use plus one. With 3 tabs and 4
// objects whose pageOf is {0, 0, 1, 3}, the result is 4, so page 3 can be shown although it has no
// tab mark.
int SettingsMenu::page_count() const {
  int n = static_cast<int>(tabMarks.size());
  for (std::size_t i = 0; i < pages.size(); ++i) n = std::max(n, page_of(i) + 1);
  return n;
}

int SettingsMenu::page_of(std::size_t entry) const {
  return entry < pageOf.size() ? pageOf[entry] : static_cast<int>(entry);
}

// A number outside the pages is ignored before anything changes, so the current page stays up and
// a rebind goes on. A valid one cancels the rebind first, even when it names the page already
// showing.
void SettingsMenu::ShowPage(int which) {
  if (which < 0 || which >= page_count()) return;
  if (listening >= 0) CancelRebind();
  page = which;
  for (std::size_t i = 0; i < pages.size(); ++i) show(pages[i], page_of(i) == which);
  mark(tabMarks, which);
}

// The level is clamped rather than refused, so a number above the range stores the high level. The
// key is written before apply_graphics(), which is passed no value.
void SettingsMenu::SetQuality(int level) {
  stored::Quality.set(std::clamp(level, player_settings::kLow, player_settings::kHigh));
  player_settings::apply_graphics();
  show_all();
}

// The argument is a place in fpsChoices, not a rate: with {0, 30, 60}, choice 2 stores 60. A
// negative entry in the list is stored as 0, which means no cap.
void SettingsMenu::SetFpsCap(int choice) {
  if (choice < 0 || choice >= static_cast<int>(fpsChoices.size())) return;
  stored::FpsCap.set(std::max(0, fpsChoices[choice]));
  player_settings::apply_graphics();
  show_all();
}

void SettingsMenu::ToggleFullscreen() {
  stored::Fullscreen.set(player_settings::fullscreen() ? 0 : 1);
  player_settings::apply_graphics();
  show_all();
}

// Shared by both kinds of rebind; a second call while one is waiting simply replaces the action
// and the kind. The guard tests drive_action_count and not the length of kActionTitles, so an
// action added to the engine needs a title there as well.
void SettingsMenu::listen(int action, bool pad) {
  if (action < 0 || action >= engine::drive_action_count) return;
  listening = action;
  listeningPad = pad;
  engine::binding_capture().listen();
  say(listenText, engine::text::format(pad ? "settings.listen.pad" : "settings.listen.key",
                                       {engine::text::lookup(kActionTitles[action])}));
  show(listenPanel, true);
}

void SettingsMenu::Rebind(int action) { listen(action, false); }
void SettingsMenu::RebindPad(int action) { listen(action, true); }

// Drops the capture without binding or storing anything. The capture's flag goes down together
// with listening, so the next on_frame() does not take the cancelled capture for a finished one.
void SettingsMenu::CancelRebind() {
  engine::binding_capture().listening = false;
  finish_listening();
}

// listening is reset before show_all(), which would otherwise draw "..." again for the action just
// finished. Emptying both captured names keeps this result from being read as the answer to a
// later rebind.
void SettingsMenu::finish_listening() {
  listening = -1;
  engine::binding_capture().key.clear();
  engine::binding_capture().pad.clear();
  show(listenPanel, false);
  show_all();
}

// Writes the defaults out as stored entries instead of removing the old ones, then
// apply_controls() puts them to work. Because the entries now exist, on_frame() will keep them up
// to date after later rebinds.
void SettingsMenu::ResetBindings() {
  for (int i = 0; i < engine::drive_action_count; ++i) {
    const auto a = static_cast<engine::DriveAction>(i);
    stored::KeyBinding(a).set(engine::KeyBindings::defaults().key(a));
    stored::PadBinding(a).set(engine::KeyBindings::defaults().pad_control(a));
  }
  player_settings::apply_controls();
  show_all();
}

// Maps the slider's 0..1 onto 0.5..2, so the middle, 0.5, stores 1.25 and reads "1.25x". Values
// that are not finite are refused up front because clamping does not remove a NaN. The label shows
// the value read back from player_settings, not the slider's own.
void SettingsMenu::Sensitivity(float slider) {
  if (showing_ || !std::isfinite(slider)) return;
  stored::SteerSensitivity.set(0.5f + 1.5f * std::clamp(slider, 0.0f, 1.0f));
  player_settings::apply_controls();
  say(sensitivityText, fmt::format("{:.2f}x", player_settings::steer_sensitivity()));
}

// The full slider stands for a dead zone of 0.3, so the middle stores 0.15 and reads "15%". As
// with the other sliders, just its own label is refreshed, without a show_all() that would set the
// slider positions again.
void SettingsMenu::DeadZone(float slider) {
  if (showing_ || !std::isfinite(slider)) return;
  stored::SteerDeadZone.set(0.3f * std::clamp(slider, 0.0f, 1.0f));
  player_settings::apply_controls();
  say(deadZoneText, fmt::format("{}%", static_cast<int>(std::lround(player_settings::steer_dead_zone() * 100))));
}

void SettingsMenu::ToggleAutoThrottle() {
  stored::AutoThrottle.set(player_settings::auto_throttle() ? 0 : 1);
  player_settings::apply_controls();
  show_all();
}

// The slider is the volume itself, with no rescaling: 0.8 is stored as it is and reads "80%".
void SettingsMenu::EngineVolume(float volume) {
  if (showing_ || !std::isfinite(volume)) return;
  stored::EngineVolume.set(std::clamp(volume, 0.0f, 1.0f));
  player_settings::apply_sound();
  say(engineText, fmt::format("{}%", static_cast<int>(std::lround(player_settings::engine_volume() * 100))));
}

void SettingsMenu::ToggleStatistics() {
  play_record::set_enabled(!play_record::enabled());
  show_all();
}

// The key holds the opposite of what the mark shows: 1 means hints are off, and any other value
// counts as on, so the first toggle from an unset 0 switches them off.
void SettingsMenu::ToggleHints() {
  stored::HintsOff.set(stored::HintsOff.get() == 1 ? 0 : 1);
  show_all();
}

void SettingsMenu::show_all() {
  // Raised for the whole redraw, because set_value() below moves sliders whose handlers write to
  // the store. With the flag up those handlers return at once. An early return added to this
  // method would have to lower it again, or the sliders would stop storing changes.
  showing_ = true;
  const int q = player_settings::quality();
  mark(qualityMarks, q);
  say(qualityText, quality_summary(q));
  const int cap = player_settings::fps_cap();
  // Stays -1 when the cap in force is not among the choices, and then no mark is lit. If a rate is
  // listed twice, the later place is marked.
  int fps = -1;
  for (std::size_t i = 0; i < fpsChoices.size(); ++i)
    if (fpsChoices[i] == cap) fps = static_cast<int>(i);
  mark(fpsMarks, fps);
  show(fullscreenMark, player_settings::fullscreen());

  const engine::KeyBindings& b = engine::key_bindings();
  for (int i = 0; i < engine::drive_action_count; ++i) {
    const auto a = static_cast<engine::DriveAction>(i);
    const bool waiting = listening == i;
    if (i < static_cast<int>(keyLabels.size()))
      say(keyLabels[i], waiting && !listeningPad ? "..." : (b.key(a).empty() ? "-" : b.key(a)));
    if (i < static_cast<int>(padLabels.size()))
      say(padLabels[i], waiting && listeningPad ? "..." : pad_title(b.pad_control(a)));
  }
  const float sens = player_settings::steer_sensitivity();
  // The inverse of the mapping in Sensitivity(): 1.25 puts the slider at 0.5. The constants in
  // both places, and likewise 0.3 for the dead zone, have to change together or the slider would
  // jump when redrawn.
  if (auto* s = sensitivity.get()) s->set_value((sens - 0.5f) / 1.5f);
  say(sensitivityText, fmt::format("{:.2f}x", sens));
  const float dead = player_settings::steer_dead_zone();
  if (auto* s = deadZone.get()) s->set_value(dead / 0.3f);
  say(deadZoneText, fmt::format("{}%", static_cast<int>(std::lround(dead * 100))));
  show(autoThrottleMark, player_settings::auto_throttle());

  const float engine_volume = player_settings::engine_volume();
  if (auto* s = engineVolume.get()) s->set_value(engine_volume);
  say(engineText, fmt::format("{}%", static_cast<int>(std::lround(engine_volume * 100))));
  show(statisticsMark, play_record::enabled());
  show(hintsMark, stored::HintsOff.get() != 1);
  showing_ = false;
}

namespace {
const engine::Registration<SettingsMenu> settings_menu_type("SettingsMenu", [](auto& t) {
  t.field("pages", &SettingsMenu::pages);
  t.field("pageOf", &SettingsMenu::pageOf);
  t.field("tabMarks", &SettingsMenu::tabMarks);
  t.field("qualityMarks", &SettingsMenu::qualityMarks);
  t.field("qualityText", &SettingsMenu::qualityText);
  t.field("fpsChoices", &SettingsMenu::fpsChoices);
  t.field("fpsMarks", &SettingsMenu::fpsMarks);
  t.field("fullscreenMark", &SettingsMenu::fullscreenMark);
  t.field("keyLabels", &SettingsMenu::keyLabels);
  t.field("padLabels", &SettingsMenu::padLabels);
  t.field("listenPanel", &SettingsMenu::listenPanel);
  t.field("listenText", &SettingsMenu::listenText);
  t.field("sensitivity", &SettingsMenu::sensitivity);
  t.field("sensitivityText", &SettingsMenu::sensitivityText);
  t.field("deadZone", &SettingsMenu::deadZone);
  t.field("deadZoneText", &SettingsMenu::deadZoneText);
  t.field("autoThrottleMark", &SettingsMenu::autoThrottleMark);
  t.field("engineVolume", &SettingsMenu::engineVolume);
  t.field("engineText", &SettingsMenu::engineText);
  t.field("statisticsMark", &SettingsMenu::statisticsMark);
  t.field("hintsMark", &SettingsMenu::hintsMark);
  t.field("page", &SettingsMenu::page);
  t.field("listening", &SettingsMenu::listening);
  t.field("listeningPad", &SettingsMenu::listeningPad);
  t.handler("ShowPage", &SettingsMenu::ShowPage);
  t.handler("SetQuality", &SettingsMenu::SetQuality);
  t.handler("SetFpsCap", &SettingsMenu::SetFpsCap);
  t.handler("ToggleFullscreen", &SettingsMenu::ToggleFullscreen);
  t.handler("Rebind", &SettingsMenu::Rebind);
  t.handler("RebindPad", &SettingsMenu::RebindPad);
  t.handler("CancelRebind", &SettingsMenu::CancelRebind);
  t.handler("ResetBindings", &SettingsMenu::ResetBindings);
  t.handler("Sensitivity", &SettingsMenu::Sensitivity);
  t.handler("DeadZone", &SettingsMenu::DeadZone);
  t.handler("ToggleAutoThrottle", &SettingsMenu::ToggleAutoThrottle);
  t.handler("EngineVolume", &SettingsMenu::EngineVolume);
  t.handler("ToggleStatistics", &SettingsMenu::ToggleStatistics);
  t.handler("ToggleHints", &SettingsMenu::ToggleHints);
  t.published("instance", &SettingsMenu::instance);
  // The settings in force, as the window, the street life and the vehicle controller read them.
  engine::GraphicsSettings& g = engine::graphics_settings();
  t.static_field("shadows", &g.shadows);
  t.static_field("shadowDistance", &g.shadow_distance);
  t.static_field("drawDistance", &g.draw_distance);
  t.static_field("farMeshDistance", &g.far_mesh_distance);
  t.static_field("renderScale", &g.render_scale);
  t.static_field("mirror", &g.mirror);
  t.static_field("pixelLighting", &g.pixel_lighting);
  t.static_field("fpsCap", &g.fps_cap);
  t.static_field("fullscreen", &g.fullscreen);
  t.static_field("trafficShare", &streets::street_life().traffic);
  t.static_field("pedestrianShare", &streets::street_life().pedestrians);
  vehicle::Settings& v = vehicle::settings();
  t.static_field("steerSensitivity", &v.steer_sensitivity);
  t.static_field("steerDeadZone", &v.steer_dead_zone);
  t.static_field("autoThrottle", &v.auto_throttle);
});
}  // namespace
