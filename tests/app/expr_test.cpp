/*
 * Runs console expressions against a live host that holds the fixture's menu scene. Most tests go
 * through three helpers: read returns a value, write calls the setter of the place that evaluation
 * found, and error_of returns the message of an evaluation that must fail. Each test gets its own
 * host, while the gadget's statics live outside it and carry over between tests. The rows of a
 * table share one host and run in order, so a written value stays in place for the rows after it.
 */
#include <gtest/gtest.h>

#include "app/console_expr.h"
#include "app/console_value.h"
#include "engine/platform/clock.h"
#include "engine/prefs/prefs_store.h"
#include "fixture.h"

using app::console::evaluate;
using app::console::parse_expression;
using app::console::values_equal;
using engine::Value;
using engine::ValueList;
using engine::Vec3;

namespace {

class Expressions : public ::testing::Test {
 protected:
  // Levelno is static and outlives the host. The write test leaves it at 5 while the read table
  // expects 1, so it is set back before each test.
  void SetUp() override {
    apptest::Gadget::Levelno = 1;
    host = apptest::make_host();
    // Index 0 is Menu in the fixture's build order, hence the rows that expect "Menu" and 0.
    host->world().load_now(0);
    // Exactly one step: the read table expects time.frame to be 1.
    host->step();  // starts run: the gadget publishes itself
  }
  // A failed read is recorded and gives an empty Value, so the remaining rows still run. A row
  // that expects an empty Value cannot pass by failing, because the missing place is itself
  // reported.
  Value read(const std::string& text) {
    auto e = evaluate(*host, text);
    EXPECT_TRUE(e.place.has_value()) << text << ": " << e.error;
    return e.place ? e.place->value : Value();
  }
  std::string error_of(const std::string& text) {
    auto e = evaluate(*host, text);
    EXPECT_FALSE(e.place.has_value()) << text << " should not read";
    return e.error;
  }
  // An empty result means the write was accepted. Otherwise the text says why not: evaluation
  // found no place, the place has no setter, or the setter refused the value. The "read-only"
  // wording is produced here, not by the setter.
  std::string write(const std::string& text, const Value& v) {
    auto e = evaluate(*host, text);
    if (!e.place) return "no place: " + e.error;
    if (!e.place->set) return "read-only";
    return e.place->set(v);
  }
  std::unique_ptr<app::GameHost> host;
};

TEST_F(Expressions, ReadsObjectsScriptsStaticsAndServices) {
  struct Case {
    std::string text;
    Value value;
  };
  // The scene values come from build_menu: player[2] is Car2, placed at z = 10 * 2 = 20. Rows such
  // as count and label rest on what the gadget holds after its first step, as build_menu does not
  // assign them.
  const Case cases[] = {
      {"scene", "Menu"},
      {"scene.index", 0},
      {"/Stage/Box.position", Vec3{1, 0, 0}},
      {"/Stage/Box.name", "Box"},
      {"/Car1.tag", "Car"},
      {"/Hidden.active", false},
      {"/Hidden.exists", true},
      {"/Nowhere.exists", false},
      {"/Stage/Nothing.exists", false},
      {"/Canvas/Play/Label.visible", true},
      {"/Canvas/Off.visible", false},
      {"/Stage.forward", Vec3{0, 0, 1}},
      {"@Gadget.count", 3},
      {"@Gadget.speed", 2.5},
      {"@Gadget.label", "hello"},
      {"@Gadget.offset", Vec3{1, 2, 3}},
      {"@Gadget.offset.y", 2.0},
      {"@Gadget.scores", ValueList{10, 20, 30}},
      {"@Gadget.scores[1]", 20},
      {"@Gadget.scores[-1]", 30},
      {"@Gadget.scores.count", 3},
      {"@Gadget.player[2].position", Vec3{0, 0, 20}},
      {"@Gadget.player[2].name", "Car2"},
      {"@Gadget.target.position.x", 1.0},
      {"@Gadget.enabled", true},
      {"@Gadget.name", "Stage"},      // what the component does not have, its object answers
      {"@Gadget.onFire", 0},          // an event list reads as its number of callbacks
      {"@Widget.size", 9},            // the first active one: /Hidden is passed over
      {"/Hidden:Widget.size", 1},
      {"@Gadget.target:Gadget.exists", false},  // no such component there
      {"/Stage:Widget", Value()},
      {"/Stage:Gadget.label.length", 5},
      {"/Canvas/Play:Button.interactable", true},
      {"Gadget.Levelno", 1},
      {"time.frame", 1},
      {"time.scale", 1.0},
      {"audio.master", 1.0},
      {"screen.sleep", "system"},
      {"vibrations", 0},
      {"urls", ValueList{}},
      {"ads.calls", ValueList{}},
      {"ads.interstitial", "ready"},
      {"drive.throttle", 0.0},
      {"quitting", false},
      {"prefs.Missing", Value()},
  };
  for (const Case& c : cases) {
    Value v = read(c.text);
    EXPECT_TRUE(values_equal(v, c.value, 1e-5)) << c.text << " = " << v.to_string() << ", wanted " << c.value.to_string();
  }
  // Objects and components are checked by their printed form: the path, then a colon and the type
  // for a component.
  EXPECT_EQ(read("@Gadget").to_string(), "/Stage:Gadget");
  EXPECT_EQ(read("/Stage/Box").to_string(), "/Stage/Box");
  EXPECT_EQ(read("/Stage.children").to_string(), "[/Stage/Box]");
}

TEST_F(Expressions, PublishedInstanceWinsOverLoadOrder) {
  // A second gadget later in load order that publishes itself: @Gadget reads it.
  auto* other = host->world().create_object("Another")->add<apptest::Gadget>();
  other->label = "other";
  // Set by hand, so the choice rests on this pointer alone: the Stage gadget is still active and
  // comes earlier.
  apptest::Gadget::instance = other;
  EXPECT_EQ(read("@Gadget.label"), Value("other"));
  apptest::Gadget::instance = nullptr;
  EXPECT_EQ(read("@Gadget.label"), Value("hello")) << "unpublished: the first active in load order";
  // With instance still null, the search skips the gadget on Stage and reaches the one on Another.
  host->world().find_path("/Stage")->set_active(false);
  EXPECT_EQ(read("@Gadget.label"), Value("other")) << "inactive objects are passed over";
}

TEST_F(Expressions, PrefsReadByTheirStoredKind) {
  engine::PrefsStore& store = *host->prefs();
  store.set_int("TotalScore", 500);
  store.set_float("Music", 0.25f);
  store.set_string("A Key", "x y");
  EXPECT_EQ(read("prefs.TotalScore"), Value(500));
  // 0.25 is exact in binary, so the stored float equals the double without a tolerance.
  EXPECT_EQ(read("prefs.Music"), Value(0.25));
  EXPECT_EQ(read("prefs.\"A Key\""), Value("x y"));
  // Keys are listed by name, not in the order they were stored: TotalScore went in first and comes
  // out last.
  EXPECT_EQ(read("prefs").to_string(), "[\"A Key\", \"Music\", \"TotalScore\"]");
}

TEST_F(Expressions, WritesFieldsPropertiesStaticsAndPrefs) {
  struct Case {
    std::string text;
    Value written;
    Value read_back;
  };
  // Order matters for /Car0: the rename comes last because no object answers to that path
  // afterwards, and the row before it shows that an inactive object is still found by path. The
  // tint row writes a Quat into a color field and expects the four numbers to carry over one for
  // one.
  const Case cases[] = {
      {"@Gadget.count", 12, 12},
      {"@Gadget.count", 4.0, 4},  // a whole float fits an int field
      {"@Gadget.speed", 7, 7.0},
      {"@Gadget.label", "changed", "changed"},
      {"@Gadget.armed", true, true},
      {"@Gadget.offset.z", 9, 9.0},
      {"@Gadget.scores[0]", 99, 99},
      {"@Gadget.scores", ValueList{1, 2}, ValueList{1, 2}},
      {"@Gadget.turn", Vec3{0, 90, 0}, Vec3{0, 90, 0}},  // Euler degrees into a rotation field
      {"@Gadget.tint", engine::Quat{0, 1, 0, 1}, engine::Color{0, 1, 0, 1}},
      {"@Gadget.enabled", false, false},
      {"Gadget.Levelno", 5, 5},
      {"/Car0.position", Vec3{5, 0, 5}, Vec3{5, 0, 5}},
      {"/Car0.rotation", Vec3{0, 180, 0}, Vec3{0, 180, 0}},
      {"/Car0.tag", "Parked", "Parked"},
      {"/Car0.active", false, false},
      {"/Car0.name", "Renamed", "Renamed"},
      {"time.scale", 0.5, 0.5},
      {"audio.master", 0.3, 0.3},
      {"prefs.NewInt", 3, 3},
      {"prefs.NewFloat", 0.5, 0.5},
      {"prefs.NewText", "t", "t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write(c.text, c.written), "") << c.text;
    // Renames move the object: read it back under its new name.
    std::string text = c.text == "/Car0.name" ? "/Renamed.name" : c.text;
    Value v = read(text);
    // The tolerance leaves room for rounding, as when Euler degrees are stored as a rotation and
    // turned back.
    EXPECT_TRUE(values_equal(v, c.read_back, 1e-4)) << text << " = " << v.to_string();
  }
  // Read straight from C++, to show that the write reached the static itself.
  EXPECT_EQ(apptest::Gadget::Levelno, 5);
  EXPECT_EQ(read("@Gadget.offset"), Value(Vec3{1, 2, 9})) << "a part is written through its whole";
}

TEST_F(Expressions, WritesThatCannotHappenSayWhy) {
  struct Case {
    std::string text;
    Value written;
    std::string says;
  };
  // An empty says marks a write that must succeed. List items count from 0 in the messages, so in
  // {1, -2} the refused value is item 1. Text is not converted to a number: "3" is refused for an
  // int field.
  const Case cases[] = {
      {"@Gadget.count", 2.5, "whole number"},
      {"@Gadget.count", "3", "whole number"},
      {"@Gadget.armed", 1, "true or false"},
      {"@Gadget.offset", 3, "(x, y, z)"},
      {"@Gadget.onFire", 1, "read-only"},
      {"/Car0.visible", false, "read-only"},
      {"/Car0.position", 1, "(x, y, z)"},
      {"time.scale", -1, "0 or more"},
      {"audio.master", 2, "0 to 1"},
      {"scene", "Play", "read-only"},
      {"@Gadget.target", engine::ObjectHandle{}, ""},  // none clears a reference: allowed
      // A field's registered check: a range, and a rule that sees each item of a list.
      {"@Gadget.radius", 0, "radius must be from 0.05 to 5, not 0"},
      {"@Gadget.radius", 2, ""},
      {"@Gadget.scores", ValueList{1, -2}, "scores item 1 cannot be negative"},
      {"@Gadget.scores[0]", -1, "cannot be negative"},
  };
  for (const Case& c : cases) {
    std::string why = write(c.text, c.written);
    if (c.says.empty()) {
      EXPECT_EQ(why, "") << c.text;
    } else {
      // Only a part of the message is matched, so the words around it may change.
      EXPECT_NE(why.find(c.says), std::string::npos) << c.text << ": " << why;
    }
  }
  host->prefs()->set_int("Score", 1);
  EXPECT_NE(write("prefs.Score", "ten").find("int"), std::string::npos) << "a stored key keeps its kind";
  // A whole float is accepted for a stored int: 2.0 goes in and reads back as 2.
  EXPECT_EQ(write("prefs.Score", 2.0), "");
  EXPECT_EQ(read("prefs.Score"), Value(2));
  EXPECT_EQ(write("prefs.Score", Value()), "") << "none deletes";
  EXPECT_FALSE(host->prefs()->has_key("Score"));
}

TEST_F(Expressions, UnknownNamesAndMissingObjectsAreNamed) {
  struct Case {
    std::string text;
    std::string says;
  };
  // The rows before the empty text are well formed but ask for something that is not offered; the
  // rows from there on are malformed. /Stage.speed fails although the Gadget on Stage has a speed:
  // a component falls back to its object, but an object does not search its components. scores has
  // three items, so 3 is the first index past the end.
  const Case cases[] = {
      {"/Nowhere.active", "no object at /Nowhere"},
      {"@Nope.x", "unknown type Nope"},
      {"@Gadget.nothing", "no field or property named nothing"},
      {"/Stage.speed", "it has no .speed"},
      {"/Stage:Widget.size", "/Stage has no Widget"},
      {"@Widget.size.x", "an int: it has no .x"},
      {"/Stage:Bogus", "unknown component type Bogus"},
      {"@Gadget.scores[3]", "out of range: the list has 3 items"},
      {"@Gadget.label[0]", "not a list"},
      {"@Gadget.target.nothing", "no .nothing"},
      {"Gadget.nothing", "no static named nothing"},
      {"Gadget", "is a type"},
      {"bogus", "unknown name bogus"},
      {"time", "time needs one of"},
      {"time.bogus", "time needs one of"},
      {"", "missing"},
      {"/", "a name is missing"},
      {"/A//B", "a name is missing"},
      {"@Gadget.", "a name is missing"},
      {"@Gadget[x]", "not a list index"},
      {"@Gadget.scores[1", "']' is missing"},
      {"/A/\"open", "unterminated"},
  };
  for (const Case& c : cases) {
    std::string e = error_of(c.text);
    EXPECT_NE(e.find(c.says), std::string::npos) << c.text << ": " << e;
  }
  // Box is the gadget's target, so the reference now outlives its object.
  host->world().destroy(host->world().find_path("/Stage/Box"));
  host->step();
  EXPECT_EQ(read("@Gadget.target.exists"), Value(false)) << "a destroyed object reads as none";
  // Asking a none reference whether it exists is allowed, but going further is an error that names
  // the part of the expression that was none.
  EXPECT_NE(error_of("@Gadget.target.position").find("@Gadget.target is none"), std::string::npos);
}

TEST_F(Expressions, QuotedPathSegmentsHoldAnyName) {
  // The slash does not split the name here: this is one object at the root, and the quotes below
  // make the dot, slash and colon plain characters.
  host->world().create_object("Odd.Name/With:Marks")->set_tag("odd");
  EXPECT_EQ(read("/\"Odd.Name/With:Marks\".tag"), Value("odd"));
  std::string error;
  auto e = parse_expression("/\"A B\"/C:Text.text", error);
  // Asserted, not just expected, because the lines below dereference e and index its steps.
  ASSERT_TRUE(e.has_value()) << error;
  EXPECT_EQ(e->segments, (std::vector<std::string>{"A B", "C"}));
  ASSERT_EQ(e->steps.size(), 2u);
  // The component after the colon and the member after the dot are both steps, kept in written
  // order; the path stays in segments.
  EXPECT_EQ(e->steps[0].name, "Text");
  EXPECT_EQ(e->steps[1].name, "text");
}

TEST_F(Expressions, ClockReadsAsTicksAndAsADate) {
  host->platform().set_clock_ticks(engine::ticks_from_date(2024, 2, 29, 23, 59, 58));
  EXPECT_EQ(read("clock.date"), Value("2024-02-29 23:59:58"));
  host->step();
  host->step();
  EXPECT_EQ(read("clock.date"), Value("2024-02-29 23:59:58")) << "two frames are 1/30 s";
  // 58 s plus two frames plus 2 s passes midnight by 1/30 s. The date drops the fraction, and 2024
  // is a leap year, so the 29th is followed by March 1.
  host->platform().move_clock(2);
  EXPECT_EQ(read("clock.date"), Value("2024-03-01 00:00:00"));
  // The bare clock reads as text holding the tick count, not as a number.
  EXPECT_EQ(read("clock"), Value(std::to_string(host->platform().clock_ticks())));
}

TEST(TicksToDate, RoundTripsThroughTheCalendar) {
  struct Case {
    int y;
    unsigned mo, d, h, mi, s;
  };
  // The rows cover year 1, 1970, the leap day of a century year, a year's last second and the last
  // day of year 9999. Padding matters for the first: it must print as 0001-01-01 00:00:00.
  const Case cases[] = {{1, 1, 1, 0, 0, 0}, {1970, 1, 1, 0, 0, 0}, {2000, 2, 29, 12, 30, 45},
                        {2026, 12, 31, 23, 59, 59}, {9999, 12, 31, 0, 0, 1}};
  for (const Case& c : cases) {
    const auto ticks = engine::ticks_from_date(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(app::console::ticks_to_date(ticks),
              fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", c.y, c.mo, c.d, c.h, c.mi, c.s));
  }
}

}  // namespace
