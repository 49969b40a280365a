#include "game/state/Pens.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "support/TestSupport.h"

namespace {

// Each row names its own pen: a row wired to another pen's saved value, tag or box would feed,
// milk or fly to the wrong pen.
TEST(Pens, EachRowNamesItsOwnPen) {
  for (int n = 1; n <= kPenCount; ++n) {
    const Pen& p = pen(n);
    const std::string k = std::to_string(n);
    EXPECT_EQ(p.number, n);
    EXPECT_EQ(p.zoneTag, "FeedArea" + k);
    EXPECT_EQ(std::string(p.feed.key()), "Hayvan" + k);
    EXPECT_EQ(std::string(p.milk.key()), "Sut" + k);
    EXPECT_EQ(p.milkBoxPath, n == 1 ? std::string("/milkbox") : "/milkbox" + k);
    EXPECT_EQ(p.troughPath, n == 1 ? std::string("/sepet") : "/sepet" + k);
  }
}

// A number that names no pen is an error, not a read of pen 4 (or of memory past the table).
TEST(Pens, AnUnknownPenNumberIsRefused) {
  otlak::test::EngineFixture fx;
  GameData::Hayvan4 = 7;
  GameData::Sut4 = 9;
  for (int n : {0, 5, -1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(n);
    try {
      pen(n);
      FAIL() << "pen " << n << " accepted";
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(std::string(e.what()),
                "there is no pen " + std::to_string(n) + "; pens are numbered 1 to 4");
    }
    EXPECT_THROW(GameData::penFeed(n), std::out_of_range);
    EXPECT_THROW(GameData::penMilk(n), std::out_of_range);
  }
  EXPECT_EQ(GameData::penFeed(4), 7);
  EXPECT_EQ(GameData::penMilk(4), 9);
}

}  // namespace
