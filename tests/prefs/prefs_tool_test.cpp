/*
 * Drives the prefs command-line tool in-process and checks its exit code, output text and error
 * text for each subcommand. The fixture keeps a store on a file in a fresh folder; tests write
 * through that store or the tool, then often open the same file a second time to see what was
 * really saved. The exit codes form a contract: 0 for success, 1 for a missing key or a change
 * that could not be kept, 2 for wrong usage or text that does not parse. Keys and values cross the
 * command line in an escaped form, and the last test checks those escapes on their own.
 */
#include "engine/prefs/prefs_tool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tests/prefs/temp_dir.h"

namespace {

using namespace std::string_literals;
using engine::PrefsStore;

// What one call of the tool gave back, with both streams captured apart so a test can tell an
// answer from a complaint.
struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

class PrefsToolTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::log::set_echo(false); }
  void TearDown() override { engine::log::set_echo(true); }

  ToolRun run(const std::vector<std::string>& args) { return run_on(*store, args); }
  // Static and given its store, so a test can use one other than the fixture's, such as an
  // in-memory store.
  static ToolRun run_on(PrefsStore& s, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = engine::run_prefs_tool(args, s, out, err);
    return {code, out.str(), err.str()};
  }
  // What a later run of the game finds in the file.
  std::unique_ptr<PrefsStore> reopen() { return PrefsStore::open(file); }

  // The order of these three members matters: each initialiser uses the one before it, and
  // destruction runs backwards, so the store goes before its folder is removed.
  prefs_test::TempDir dir;
  std::filesystem::path file = dir / "prefs.sqlite";
  std::unique_ptr<PrefsStore> store = PrefsStore::open(file);
};

TEST_F(PrefsToolTest, ListShowsOneLinePerKeySorted) {
  store->set_float("Music", 0.1f);
  store->set_int("TotalScore", -100);
  store->set_string("PlayerName", "Ann Lee");
  // The s suffix makes a std::string that keeps the embedded zero byte; a plain literal would be
  // cut at it.
  store->set_string("bytes", "a\\b\nc\0d"s);
  store->set_string("my key\t1", "");
  const ToolRun r = run({"list"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  // Order is by byte, so capitals come before "bytes". A space stays as it is in a value but
  // becomes \x20 in a key, so the first space on a line ends the key. The float prints in its
  // short form, 0.1, and an empty string leaves a trailing space after its kind.
  EXPECT_EQ(r.out,
            "Music float 0.1\n"
            "PlayerName string Ann Lee\n"
            "TotalScore int -100\n"
            "bytes string a\\\\b\\nc\\x00d\n"
            "my\\x20key\\t1 string \n");
  EXPECT_EQ(run_on(*PrefsStore::open_in_memory(), {"list"}).out, "");
}

TEST_F(PrefsToolTest, GetPrintsTheValue) {
  // One third needs eight digits, 0.33333334, to read back as the same float.
  store->set_float("Sound", 1.0f / 3.0f);
  store->set_int("Day", 6);
  // Too large for a 32-bit int, whose limit is 2147483647, so it is kept as a string.
  store->set_string("LastRewarded", "638448066150000000");
  const struct {
    const char* key;
    const char* printed;
  } cases[] = {{"Sound", "0.33333334\n"}, {"Day", "6\n"}, {"LastRewarded", "638448066150000000\n"}};
  for (const auto& c : cases) {
    const ToolRun r = run({"get", c.key});
    EXPECT_EQ(r.code, 0) << c.key;
    EXPECT_EQ(r.out, c.printed) << c.key;
  }
  const ToolRun missing = run({"get", "Vehicle9"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("Vehicle9"), std::string::npos);
}

TEST_F(PrefsToolTest, SetWritesTheCheckedValueAndSaves) {
  // The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int and
  // the minus applies afterwards. Doubled backslashes reach the tool as one, so it is the tool
  // that turns \t into a tab and \x00 into a zero byte.
  const struct {
    const char* kind;
    const char* text;
    PrefsStore::Value stored;
  } cases[] = {
      {"int", "42", std::int32_t{42}},
      {"int", "-2147483648", std::int32_t{-2147483647 - 1}},
      {"int", "+7", std::int32_t{7}},
      {"float", "0.5", 0.5f},
      {"float", "-1e-3", -1e-3f},
      {"float", "3", 3.0f},
      {"string", "Zoë", "Zoë"s},
      {"string", "", ""s},
      {"string", "tab\\there\\x00", "tab\there\0"s},
      {"string", "12", "12"s},  // a string of digits stays a string
  };
  // Each case reuses the key "k", so a set must also replace a value of another kind.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.text);
    const ToolRun r = run({"set", "k", c.kind, c.text});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(store->has_pending()) << "saved";
    // The entry is optional; asserting it here keeps the next line from reading an empty one.
    ASSERT_TRUE(reopen()->entry("k"));
    EXPECT_EQ(reopen()->entry("k")->value, c.stored);
  }
}

TEST_F(PrefsToolTest, ABadValueWritesNothing) {
  // The limits are tested just outside: 2147483648 is one above the largest int, and 1e39 is
  // beyond the largest float, about 3.4e38. The string cases are an unknown escape, a lone
  // backslash at the end, one hex digit where two are needed, and a digit that is not hex.
  const struct {
    const char* kind;
    const char* text;
  } cases[] = {
      {"int", ""},           {"int", "abc"},      {"int", "12abc"},   {"int", "1.5"},
      {"int", "2147483648"}, {"int", "+-1"},      {"int", " 1"},      {"int", "0x10"},
      {"float", ""},         {"float", "one"},    {"float", "1.5f"},  {"float", "1e39"},
      {"float", "nan"},      {"float", "inf"},    {"float", "++1"},   {"string", "bad\\q"},
      {"string", "end\\"},   {"string", "\\x4"},  {"string", "\\xg0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " '" + c.text + "'");
    const ToolRun r = run({"set", "k", c.kind, c.text});
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(r.err.empty());
    // No case ever creates "k", so it must be absent from the live store, from its unsaved changes
    // and from the file.
    EXPECT_FALSE(store->has_key("k"));
    EXPECT_FALSE(store->has_pending());
    EXPECT_FALSE(reopen()->has_key("k"));
  }
}

TEST_F(PrefsToolTest, DeleteRemovesTheKeyForGood) {
  store->set_int("Garage", 1);
  store->set_int("Setit", 1);
  // Saving first puts both keys in the file, so the delete has to reach the file and not just drop
  // an unsaved value.
  store->save();
  const ToolRun r = run({"delete", "Garage"});
  EXPECT_EQ(r.code, 0) << r.err;
  auto later = reopen();
  EXPECT_FALSE(later->has_key("Garage"));
  EXPECT_TRUE(later->has_key("Setit"));
  EXPECT_EQ(run({"delete", "Garage"}).code, 1);
}

TEST_F(PrefsToolTest, EscapedKeysReachAnyKey) {
  const std::string key = "nul\0and space"s;
  store->set_int(key, 5);
  const ToolRun listed = run({"list"});
  EXPECT_EQ(listed.out, "nul\\x00and\\x20space int 5\n");
  // What list prints is what get, set and delete take.
  const std::string printed = listed.out.substr(0, listed.out.find(' '));
  EXPECT_EQ(run({"get", printed}).out, "5\n");
  EXPECT_EQ(run({"set", printed, "int", "6"}).code, 0);
  EXPECT_EQ(reopen()->get_int(key), 6);
  EXPECT_EQ(run({"delete", printed}).code, 0);
  EXPECT_FALSE(reopen()->has_key(key));
  EXPECT_EQ(run({"get", "bad\\"}).code, 2);
}

TEST_F(PrefsToolTest, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"bogus"},
      {"list", "extra"},
      {"get"},
      {"get", "a", "b"},
      {"set", "k", "int"},
      {"set", "k", "double", "1"},
      {"set", "k", "int", "1", "2"},
      {"delete"},
  };
  for (const auto& args : cases) {
    const ToolRun r = run(args);
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("usage: citydrive prefs"), std::string::npos) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
  }
  // The wrong set calls above must not have left a key behind either.
  EXPECT_TRUE(store->list().empty());
}

TEST_F(PrefsToolTest, AChangeThatCannotBeKeptFails) {
  auto memory = PrefsStore::open_in_memory();
  // An in-memory store has no file to save to, so the tool must report failure even though the
  // command is well formed.
  const ToolRun r = run_on(*memory, {"set", "once", "int", "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("nothing was saved"), std::string::npos);
}

TEST(PrefText, EscapesRoundTrip) {
  // Covers the empty string, the escape character itself, control bytes, zero bytes, UTF-8 text
  // and bytes that are not valid UTF-8.
  const std::string samples[] = {"", "plain", "with space", "back\\slash", "\n\r\t\x01\x7f"s, "\0\0"s,
                                 "ünïcødé", "\xff\x80"};
  for (const auto& s : samples) {
    // Escaping spaces is a choice of the writer alone; the same unescape call must read both
    // forms.
    for (const bool spaces : {false, true}) {
      const std::string escaped = engine::escape_pref_text(s, spaces);
      EXPECT_EQ(escaped.find('\n'), std::string::npos);
      EXPECT_EQ(escaped.find('\0'), std::string::npos);
      if (spaces) {
        EXPECT_EQ(escaped.find(' '), std::string::npos);
      }
      std::string back;
      ASSERT_TRUE(engine::unescape_pref_text(escaped, back)) << escaped;
      EXPECT_EQ(back, s) << escaped;
    }
  }
}

}  // namespace
