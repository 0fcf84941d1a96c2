// The completion panel's result line: the run's time and the level's best (or a new best), the
// drift's score and the best drift in free roam, nothing when there is nothing to tell.
#include <gtest/gtest.h>

#include <string>

#include "engine/components/text_table.h"
#include "game/mission/completion_result.h"

namespace {

struct Case {
  const char* what;
  CompletionResult::Run run;
  std::string line;
};

TEST(CompletionResult, SaysHowTheRunWentFromThePlayRecord) {
  engine::text::set_directory(CITYDRIVE_SOURCE_DIR "/content/text");
  using Run = CompletionResult::Run;
  const Case cases[] = {
      {"first win: the new best", Run{3, 83.4f, 83.4f, true}, "TIME 1:23.4  ·  NEW BEST!"},
      {"slower than the best", Run{1, 95.0f, 71.25f, true}, "TIME 1:35.0  ·  BEST 1:11.3"},
      {"faster than an older best", Run{4, 38.0f, 38.0f, true}, "TIME 0:38.0  ·  NEW BEST!"},
      {"record off, a best from before", Run{2, 61.0f, 70.0f, false}, "TIME 1:01.0  ·  BEST 1:10.0"},
      {"record off, nothing from before", Run{2, 61.0f, std::nullopt, false}, "TIME 1:01.0"},
      {"no time known", Run{5, std::nullopt, 20.0f, true}, ""},
      {"drift, the best so far", Run{0, std::nullopt, std::nullopt, true, 540, 540}, "DRIFT SCORE 540  ·  NEW BEST!"},
      {"drift below the best", Run{0, std::nullopt, std::nullopt, true, 300, 910}, "DRIFT SCORE 300  ·  BEST 910"},
      {"drift, record off", Run{0, std::nullopt, std::nullopt, false, 300, 0}, "DRIFT SCORE 300  ·  BEST 300"},
      {"drift without a score", Run{0, std::nullopt, std::nullopt, true, 0, 910}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CompletionResult::describe(c.run), c.line) << c.what;
}

}  // namespace
