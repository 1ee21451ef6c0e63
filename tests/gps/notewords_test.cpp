// The date word of coordinate-list notes, written and read back.
#include <gtest/gtest.h>

#include "common/daydate.h"
#include "gps/notewords.h"

namespace {

// DateWord writes Date= followed by eight date digits, an underscore and six time digits. A time
// of 0, or just above it, yields no word at all.
TEST(DateWord, WritesTheTimeAndReadsItBackWhereverItStandsInTheNote) {
  const double lastSecond = common::EncodeDayDate({2024, 12, 31, 23, 59, 59, 0});
  EXPECT_EQ(gps::DateWord(lastSecond), "Date=20241231_235959");
  EXPECT_EQ(gps::DateWord(0.00001), "");
  EXPECT_EQ(gps::DateWord(0), "");
  struct Case {
    const char* name;
    std::string note;
    std::optional<double> time;
  } cases[] = {
      // The word as the last thing in the note has nothing after it.
      {"the word alone", "Date=20241231_235959", lastSecond},
      {"at the end after others", "Elev=5.5Ft Date=20241231_235959", lastSecond},
      {"before others, any case", "dAtE=20241231_235959 Icon=18", lastSecond},
      {"cut short", "Date=20241231_23595", std::nullopt},
      {"no underscore", "Date=20241231-235959", std::nullopt},
      {"a letter among the digits", "Date=2024123l_235959", std::nullopt},
      {"no such month", "Date=20241331_235959", std::nullopt},
      {"no such hour", "Date=20241231_245959", std::nullopt},
      {"no word", "Elev=5.5Ft", std::nullopt},
  };
  // Reading is strict: exactly eight digits, an underscore and six digits that name a real month
  // and hour. The word may stand anywhere in the note and be written in any case.
  for (const Case& c : cases) {
    const auto got = gps::ReadDateWord(c.note);
    ASSERT_EQ(got.has_value(), c.time.has_value()) << c.name;
    if (got) {
      EXPECT_NEAR(*got, *c.time, 1e-8) << c.name;
    }
  }
  const double noon = common::EncodeDayDate({2001, 2, 3, 12, 0, 0, 0});
  // A whole-second time written and read back compares exactly equal.
  EXPECT_EQ(gps::ReadDateWord(gps::DateWord(noon)), noon);
}

}  // namespace
