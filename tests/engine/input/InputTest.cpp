// The pointer's frame edges and the scripted timeline that headless runs replay.

#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/InputTimeline.h"
#include "support/TestSupport.h"

namespace {

using otlak::Input;
using otlak::InputTimeline;
using otlak::Key;
using otlak::Vec2;

// Checks how pointer and key state behaves across frames, first by calling Input directly, then by
// letting an InputTimeline parsed from JSON drive it. In both styles beginFrame opens a frame and
// drops the last one's edges, then events arrive by direct calls or through feed, and only then is
// the state read. Edges gathers the three pointer flags into one comparable value. The remaining
// tests cover documents the parser must refuse, with the exact message for each, and a file that
// does not exist.
struct Edges {
  bool pressed, held, released;
  bool operator==(const Edges&) const = default;
};
Edges edges(const Input& in) {
  return {in.primaryPressed(), in.primaryHeld(), in.primaryReleased()};
}

TEST(Input, PressHoldReleaseAreEdgesOfOneFrameAndThePositionCarriesOver) {
  Input in;
  in.beginFrame();
  in.pointerDown(Vec2(10, 20));
  EXPECT_EQ(edges(in), (Edges{true, true, false}));

  // A new frame clears the press edge but not the held state, so the flags go from {true, true,
  // false} to {false, true, false} with no event in between.
  in.beginFrame();
  EXPECT_EQ(edges(in), (Edges{false, true, false}));
  EXPECT_EQ(in.pointerPosition(), Vec2(10, 20));
  in.pointerDown(Vec2(30, 40));  // a second press while held is no new press
  EXPECT_EQ(edges(in), (Edges{false, true, false}));
  EXPECT_EQ(in.pointerPosition(), Vec2(30, 40));

  in.beginFrame();
  in.pointerUp();
  EXPECT_EQ(edges(in), (Edges{false, false, true}));
  EXPECT_EQ(in.pointerPosition(), Vec2(30, 40));

  in.beginFrame();
  in.pointerUp(Vec2(5, 5));  // a release while up moves the pointer but releases nothing
  EXPECT_EQ(edges(in), (Edges{false, false, false}));
  EXPECT_EQ(in.pointerPosition(), Vec2(5, 5));
}

TEST(Input, ATapInsideOneFrameIsBothAPressAndARelease) {
  Input in;
  in.beginFrame();
  in.pointerDown(Vec2(1, 2));
  // The release in the same frame must not erase the press edge, or a tap shorter than a frame
  // would go unnoticed. Held is already false by the time the flags are read, which gives {true,
  // false, true}.
  in.pointerUp(Vec2(3, 4));
  EXPECT_EQ(edges(in), (Edges{true, false, true}));
  EXPECT_EQ(in.pointerPosition(), Vec2(3, 4));
  in.beginFrame();
  EXPECT_EQ(edges(in), (Edges{false, false, false}));
}

TEST(Input, KeysCountOnlyInTheFrameTheyWerePressedAndReadBackByName) {
  Input in;
  in.beginFrame();
  in.pressKey(Key::Delete);
  EXPECT_TRUE(in.keyPressed(Key::Delete));
  EXPECT_FALSE(in.keyPressed(Key::S));
  in.beginFrame();
  EXPECT_FALSE(in.keyPressed(Key::Delete));

  // Round trip through the name. The list is written out by hand, so a new key is not covered
  // until it is added here.
  for (Key k : {Key::Delete, Key::S, Key::A}) {
    // Starts at a value outside the tested keys, so a lookup that returned true without writing
    // its result would fail the comparison below.
    Key back = Key::Count;
    ASSERT_TRUE(otlak::keyFromName(otlak::keyName(k), back)) << otlak::keyName(k);
    EXPECT_EQ(back, k);
  }
  // A failed lookup must leave the caller's variable alone, which the last check of this test
  // confirms.
  Key untouched = Key::A;
  EXPECT_FALSE(otlak::keyFromName("delete", untouched));  // names are case-sensitive
  EXPECT_FALSE(otlak::keyFromName("", untouched));
  EXPECT_EQ(untouched, Key::A);
}

// What a timeline's reader gives the engine at each frame: events apply at their frame (all of
// them once a frame is reached, whatever their order in the file), the pointer keeps its last
// position, and the screen is set on every feed.
TEST(InputTimeline, FeedsEachEventAtItsFrameInFileOrderForEqualFrames) {
  // Frame 4 is listed first on purpose, to show that the frame number decides when an event
  // applies, not its place in the list. The two moves at frame 2 pin the tie rule: they apply in
  // file order, so (160, 260) is what remains.
  InputTimeline t = InputTimeline::parse(nlohmann::json::parse(R"({
      "screen": [720, 1280],
      "events": [{"frame": 4, "pointer": "up"},
                 {"frame": 1, "pointer": "down", "x": 100, "y": 200},
                 {"frame": 2, "pointer": "move", "x": 150, "y": 250},
                 {"frame": 2, "pointer": "move", "x": 160, "y": 260},
                 {"frame": 3, "key": "S"},
                 {"frame": 6, "pointer": "down", "x": 1, "y": 1},
                 {"frame": 6, "pointer": "up", "x": 2, "y": 3}]})"));
  ASSERT_TRUE(t.hasScreen());

  // A copy of the state after each feed, needed because the next beginFrame wipes the edges and
  // the key press.
  struct Seen {
    Edges e;
    Vec2 position;
    bool s;
  };
  std::vector<Seen> seen;
  Input in;
  for (long long f = 0; f <= 6; ++f) {
    if (f == 5) continue;  // a skipped frame: its events, if any, come with the next feed
    // Must come before feed: run after it, it would clear the edges the feed had just set.
    in.beginFrame();
    t.feed(in, f);
    seen.push_back({edges(in), in.pointerPosition(), in.keyPressed(Key::S)});
  }
  EXPECT_EQ(in.screen().width, 720);
  EXPECT_EQ(in.screen().height, 1280);
  // Frames 0 to 4 and 6 make six entries, so the index equals the frame number up to 4 and seen[5]
  // is frame 6. This is an ASSERT because the lines below index into the vector.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].e, (Edges{false, false, false}));  // frame 0
  EXPECT_EQ(seen[1].e, (Edges{true, true, false}));    // frame 1
  EXPECT_EQ(seen[1].position, Vec2(100, 200));
  EXPECT_EQ(seen[2].position, Vec2(160, 260));        // frame 2: the later of two moves wins
  EXPECT_EQ(seen[3].e, (Edges{false, true, false}));  // frame 3
  EXPECT_TRUE(seen[3].s);
  EXPECT_FALSE(seen[4].s);  // frame 4
  EXPECT_EQ(seen[4].e, (Edges{false, false, true}));
  EXPECT_EQ(seen[4].position, Vec2(160, 260));       // "up" without x, y releases where it was
  EXPECT_EQ(seen[5].e, (Edges{true, false, true}));  // frame 6: a tap
  EXPECT_EQ(seen[5].position, Vec2(2, 3));
}

TEST(InputTimeline, WithoutAScreenTheInputKeepsItsOwn) {
  InputTimeline t = InputTimeline::parse(nlohmann::json::parse(R"({"events": []})"));
  EXPECT_FALSE(t.hasScreen());
  Input in;
  // Set before the feed, so a timeline without a screen that still wrote one would replace the 300
  // checked below.
  in.setScreen(otlak::Screen{300, 400});
  t.feed(in, 0);
  EXPECT_EQ(in.screen().width, 300);
}

struct BadTimeline {
  std::string name;
  std::string json;
  std::string message;  // the whole "<source>: <pointer>: <problem>" text
};

class InputTimelineRefuses : public testing::TestWithParam<BadTimeline> {};

TEST_P(InputTimelineRefuses, NamingTheSourceThePointerAndTheProblem) {
  // The text must be well-formed JSON: a syntax error throws nlohmann's own exception type, which
  // the handler below does not catch.
  const BadTimeline& c = GetParam();
  try {
    InputTimeline::parse(nlohmann::json::parse(c.json), "tl.json");
    // FAIL returns from the test, so a document that is wrongly accepted ends here with its text
    // in the output.
    FAIL() << "accepted " << c.json;
  } catch (const std::runtime_error& e) {
    // The whole message is compared, so any change to the parser's wording has to be repeated in
    // the table below.
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

// Each document breaks one rule, and the pointer in its message shows where. Indexes in the
// pointer count from 0, so the bad second event is reported at /events/1. A missing position is
// reported on the event itself, while a lone "x" is reported at the absent "y". The 1e39 case fits
// a double but exceeds the largest float, about 3.4e38, so it parses as JSON and is refused only
// by the range check.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputTimelineRefuses,
    testing::Values(
        BadTimeline{"not an object", "[]", "tl.json: /: expected an object with \"events\""},
        BadTimeline{"unknown key", R"({"event": []})",
                    "tl.json: /event: unknown key; expected \"screen\" or \"events\""},
        BadTimeline{"screen of zero width", R"({"screen": [0, 10]})",
                    "tl.json: /screen: expected [width, height] in whole pixels, each from 1 to "
                    "2147483647"},
        BadTimeline{"fractional screen", R"({"screen": [10.5, 10]})",
                    "tl.json: /screen: expected [width, height] in whole pixels, each from 1 to "
                    "2147483647"},
        BadTimeline{"events not an array", R"({"events": {}})",
                    "tl.json: /events: expected an array"},
        BadTimeline{"negative frame", R"({"events": [{"frame": -1, "key": "A"}]})",
                    "tl.json: /events/0/frame: expected a frame number of 0 or more"},
        BadTimeline{"no frame", R"({"events": [{"key": "A"}]})",
                    "tl.json: /events/0/frame: expected a frame number of 0 or more"},
        BadTimeline{"unknown pointer kind",
                    R"({"events": [{"frame": 0, "key": "A"}, {"frame": 1, "pointer": "tap"}]})",
                    "tl.json: /events/1/pointer: expected \"down\", \"move\" or \"up\""},
        BadTimeline{"down without a position", R"({"events": [{"frame": 0, "pointer": "down"}]})",
                    "tl.json: /events/0: a pointer \"down\" needs \"x\" and \"y\""},
        BadTimeline{"up with x only", R"({"events": [{"frame": 0, "pointer": "up", "x": 1}]})",
                    "tl.json: /events/0/y: expected a number"},
        BadTimeline{"x beyond float range",
                    R"({"events": [{"frame": 0, "pointer": "move", "x": 1e39, "y": 0}]})",
                    "tl.json: /events/0/x: expected a number within float range, found 1e+39"},
        BadTimeline{"unknown key name", R"({"events": [{"frame": 0, "key": "Enter"}]})",
                    "tl.json: /events/0/key: expected \"Delete\", \"S\" or \"A\""},
        BadTimeline{"neither pointer nor key", R"({"events": [{"frame": 0}]})",
                    "tl.json: /events/0: expected \"pointer\" or \"key\""}),
    otlak::test::ByName{});

TEST(InputTimeline, AMissingFileIsRefusedNamingIt) {
  otlak::test::TempDir dir;
  // Nothing creates this file in the temporary directory, so the load has to fail.
  const std::string path = (dir / "none.json").string();
  try {
    InputTimeline::load(path);
    FAIL() << "loaded a missing file";
  } catch (const std::exception& e) {
    // Only the path is looked for, since the rest of the message and the exact exception type are
    // left open here.
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

}  // namespace
