// The game's words by key: a language's table first, English for what it leaves out, the key
// itself for a key no table has; a Text naming a key shows its words, and the scene check refuses
// a key the English table lacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "engine/components/text_table.h"
#include "engine/components/ui.h"
#include "engine/scenefile/scene_file.h"

namespace sf = engine::scenefile;
namespace fs = std::filesystem;
namespace text = engine::text;

namespace {

// Keys the code looks up, as the game's scripts declare theirs.
const text::Key kPlay{"menu.play"};
// SetUp's English table leaves this key out, so it stands for a declared key without words until a
// test adds it.
const text::Key kNowhere{"menu.nowhere"};

class TextTables : public ::testing::Test {
 protected:
  // The folder name holds the process id but no test name, so tests of one process share it one
  // after another and each starts by emptying it. The Greek and Russian tables have menu.play
  // alone, which leaves the other keys to fall back. The directory is set after the files are
  // written, so that the tables can be found.
  void SetUp() override {
    dir = fs::temp_directory_path() / fmt::format("cd_text_{}", getpid());
    fs::remove_all(dir);
    fs::create_directories(dir / "text");
    fs::create_directories(dir / "scenes");
    write("text/en.yaml", "menu.play: \"PLAY\"\nmenu.quit: \"QUIT GAME\"\nguide.keys: \"Keys: {} and {}\"\n");
    write("text/el.yaml", "menu.play: \"ΠΑΙΞΕ\"\n");
    write("text/ru.yaml", "menu.play: \"ИГРАТЬ\"\n");
    text::set_directory(dir / "text");
  }
  // Language and directory are global to the process. They are put back before the files go, so a
  // later test does not start with another language or a deleted folder.
  void TearDown() override {
    text::set_language("en");
    text::set_directory({});
    fs::remove_all(dir);
  }
  void write(const std::string& file, const std::string& contents) { std::ofstream(dir / file) << contents; }

  fs::path dir;
};

TEST_F(TextTables, ALanguageFallsBackToEnglishAndThenToTheKey) {
  struct Case {
    const char* language;
    const char* key;
    const char* shown;
  };
  // Covers a word in the chosen table, one that falls back to English, a language with no table,
  // an empty language name and a key that no table has.
  const Case cases[] = {
      {"en", "menu.play", "PLAY"},       {"el", "menu.play", "ΠΑΙΞΕ"},          {"ru", "menu.play", "ИГРАТЬ"},
      {"el", "menu.quit", "QUIT GAME"},  {"xx", "menu.play", "PLAY"},           {"", "menu.quit", "QUIT GAME"},
      {"ru", "menu.none", "menu.none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.key);
    text::set_language(c.language);
    EXPECT_EQ(text::lookup(c.key), c.shown);
  }
  // The language is still "ru" from the last case and its table lacks guide.keys, so the English
  // pattern is filled in. Arguments go into the braces in order, and a brace pair without one
  // becomes empty.
  EXPECT_EQ(text::format("guide.keys", {"W", "S"}), "Keys: W and S");
  EXPECT_EQ(text::format("guide.keys", {"W"}), "Keys: W and ");
  EXPECT_TRUE(text::in_english("menu.quit"));
  EXPECT_FALSE(text::in_english("menu.none"));
  // English comes first although "el" would sort before it.
  EXPECT_EQ(text::languages(), (std::vector<std::string>{"en", "el", "ru"}));
}

TEST_F(TextTables, AKeyTheCodeDeclaresReadsItsWordsAndIsCheckedAgainstEnglish) {
  // kPlay was constructed before SetUp wrote a table, so the words must be looked up when the key
  // is called.
  text::set_language("el");
  EXPECT_EQ(kPlay(), "ΠΑΙΞΕ");
  text::set_language("en");
  EXPECT_EQ(kNowhere(), "menu.nowhere");
  const auto& declared = text::code_keys();
  EXPECT_NE(std::find(declared.begin(), declared.end(), kPlay.name()), declared.end());
  std::vector<std::string> missing = text::code_keys_missing_in_english();
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "menu.nowhere"), 1);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "menu.play"), 0);
  write("text/en.yaml", "menu.play: \"PLAY\"\nmenu.nowhere: \"NOWHERE\"\n");
  // Setting the same directory again makes the rewritten file count; the words for kNowhere then
  // appear without declaring the key anew.
  text::set_directory(dir / "text");
  missing = text::code_keys_missing_in_english();
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "menu.nowhere"), 0);
  EXPECT_EQ(kNowhere(), "NOWHERE");
}

TEST_F(TextTables, ATableWithARepeatedKeyOrANonTextIsRefused) {
  // One bad value and one repeated key, both reported in one pass. The first "a" is kept, "b" and
  // the second "a" are not, so one entry remains.
  write("text/en.yaml", "a: \"one\"\nb: [1, 2]\na: \"two\"\n");
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<std::string> errors;
  EXPECT_FALSE(text::read_table(dir / "text" / "en.yaml", entries, errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find(":2: \"b\" needs a text"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find(":3: \"a\" again (first on line 1)"), std::string::npos) << errors[1];
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].second, "one");
}

TEST_F(TextTables, ATextShowsItsKeysWordsAndTheCheckRefusesAnUnknownKey) {
  write("scenes/build.yaml", "scenes:\n  - {name: Menu, file: menu.yaml}\n");
  // Ends inside an open brace, so a use must append the key and the closing "}".
  const std::string head = "objects:\n  - name: Label\n    components:\n      - {type: Text, key: ";
  write("scenes/menu.yaml", head + "menu.play}\n");
  std::ostringstream good;
  EXPECT_EQ(sf::check_build(dir, good), 0) << good.str();

  engine::World world;
  std::vector<std::string> errors;
  ASSERT_TRUE(sf::load_into(world, head + "menu.quit}\n", "menu.yaml", errors));
  world.frame(1.0 / 60);
  const engine::Text* label = world.find_first<engine::Text>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "QUIT GAME");

  write("scenes/menu.yaml", head + "menu.missing}\n");
  std::ostringstream bad;
  EXPECT_EQ(sf::check_build(dir, bad), 1);
  EXPECT_NE(bad.str().find("\"menu.missing\" is not in the English text table"), std::string::npos) << bad.str();

  write("scenes/menu.yaml", head + "menu.play}\n");
  // The scene is good again, so the failure must come from the repeated key in the Russian table,
  // although that language is not the current one.
  write("text/ru.yaml", "menu.play: \"ИГРАТЬ\"\nmenu.play: \"ещё\"\n");
  std::ostringstream broken_table;
  EXPECT_EQ(sf::check_build(dir, broken_table), 1) << broken_table.str();
}

}  // namespace
