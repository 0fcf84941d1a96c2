// The countdowns' text: minutes and seconds of the remaining time plus the second being counted.
#include <gtest/gtest.h>

#include "game/mission/countdowns.h"

namespace {

struct Case {
  float seconds;
  bool two_digit_minutes;
  const char* text;
};

TEST(CountdownText, ShowsTheSecondBeingCounted) {
  const Case cases[] = {
      {40, false, "0:41"},     {45, false, "0:46"},    {50, false, "0:51"},     {0.5f, false, "0:01"},
      {-0.01f, false, "0:00"}, {-0.5f, false, "0:00"}, {59.5f, false, "1:00"},  {118.99f, false, "1:59"},
      {10, true, "00:11"},     {9.99f, true, "00:10"}, {-0.02f, true, "00:00"}, {600, true, "10:01"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(countdown_text(c.seconds, c.two_digit_minutes), c.text)
        << c.seconds << (c.two_digit_minutes ? " MM:SS" : " M:SS");
}

}  // namespace
