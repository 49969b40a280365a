// The window's and the page's pointer events, replayed at the engine's input step.

#include "platform/PointerQueue.h"

#include <gtest/gtest.h>

namespace {

using otlak::Input;
using otlak::Key;
using otlak::Vec2;
using otlak::platform::PointerQueue;

struct Edges {
  bool pressed, held, released;
  bool operator==(const Edges&) const = default;
};
Edges edges(const Input& in) {
  return {in.primaryPressed(), in.primaryHeld(), in.primaryReleased()};
}

// One frame: the input's edges cleared, then the queued events replayed.
void frame(PointerQueue& q, Input& in) {
  in.beginFrame();
  q.replay(in);
}

TEST(PointerQueue, ATapBetweenTwoFramesIsStillAPressAndARelease) {
  PointerQueue q;
  Input in;
  q.down(Vec2(10, 10));
  q.move(Vec2(12, 14));
  q.up(Vec2(15, 16));
  EXPECT_FALSE(q.isDown());
  frame(q, in);
  EXPECT_EQ(edges(in), (Edges{true, false, true}));
  EXPECT_EQ(in.pointerPosition(), Vec2(15, 16));

  frame(q, in);  // the replay emptied the queue
  EXPECT_EQ(edges(in), (Edges{false, false, false}));
}

TEST(PointerQueue, ADragReplaysFrameByFrameWithTheLatestMove) {
  PointerQueue q;
  Input in;
  q.down(Vec2(100, 100));
  frame(q, in);
  EXPECT_EQ(edges(in), (Edges{true, true, false}));

  q.move(Vec2(110, 120));
  q.move(Vec2(130, 140));
  frame(q, in);
  EXPECT_EQ(edges(in), (Edges{false, true, false}));
  EXPECT_EQ(in.pointerPosition(), Vec2(130, 140));

  frame(q, in);  // nothing new: still held, still there
  EXPECT_EQ(edges(in), (Edges{false, true, false}));
  EXPECT_EQ(in.pointerPosition(), Vec2(130, 140));

  q.up(Vec2(131, 141));
  frame(q, in);
  EXPECT_EQ(edges(in), (Edges{false, false, true}));
}

// A second finger landing while the first is down is dropped: the pointer stays where the first
// finger is, and the first finger's release ends the drag. A release while up is dropped too.
TEST(PointerQueue, ASecondFingerAndAStrayReleaseAreDropped) {
  PointerQueue q;
  Input in;
  q.down(Vec2(100, 100));
  q.down(Vec2(900, 900));  // second finger
  EXPECT_TRUE(q.isDown());
  frame(q, in);
  EXPECT_EQ(edges(in), (Edges{true, true, false}));
  EXPECT_EQ(in.pointerPosition(), Vec2(100, 100));

  q.up(Vec2(105, 100));
  q.up(Vec2(900, 900));  // nothing is down any more
  q.down(Vec2(50, 50));  // a fresh press after the release counts
  frame(q, in);
  EXPECT_EQ(edges(in), (Edges{true, true, true}));
  EXPECT_EQ(in.pointerPosition(), Vec2(50, 50));
}

TEST(PointerQueue, LosingFocusReleasesWhereThePointerLastWas) {
  PointerQueue q;
  Input in;
  q.down(Vec2(20, 30));
  q.move(Vec2(40, 50));
  frame(q, in);
  q.lift();
  EXPECT_FALSE(q.isDown());
  q.lift();  // already up: nothing more
  frame(q, in);
  EXPECT_EQ(edges(in), (Edges{false, false, true}));
  EXPECT_EQ(in.pointerPosition(), Vec2(40, 50));
  frame(q, in);
  EXPECT_EQ(edges(in), (Edges{false, false, false}));
}

TEST(PointerQueue, KeysReplayInTheFrameTheyCameIn) {
  PointerQueue q;
  Input in;
  q.key(Key::A);
  q.key(Key::Delete);
  frame(q, in);
  EXPECT_TRUE(in.keyPressed(Key::A));
  EXPECT_TRUE(in.keyPressed(Key::Delete));
  EXPECT_FALSE(in.keyPressed(Key::S));
  frame(q, in);
  EXPECT_FALSE(in.keyPressed(Key::A));
}

}  // namespace
