#pragma once
// The four pens, numbered 1 to 4, listed once: each pen's feed-area tag, its milk box and trough
// paths, and its two saved values. Code that walks the pens walks kPens; code given a pen number
// asks pen(n), which refuses a number that names no pen.

#include <array>

#include "game/state/GameData.h"

struct Pen {
  int number;               // 1..4
  const char* zoneTag;      // the feed area's tag, "FeedArea<N>"
  const char* milkBoxPath;  // where collected bottles start
  const char* troughPath;   // where feed-grass pieces fly to
  GameData::Int& feed;      // Hayvan<N>: feed still needed; 0 when the animal is fed
  GameData::Int& milk;      // Sut<N>: milk waiting in the pen
};

inline constexpr int kPenCount = 4;
inline const std::array<Pen, kPenCount> kPens = {{
    {1, "FeedArea1", "/milkbox", "/sepet", GameData::Hayvan1, GameData::Sut1},
    {2, "FeedArea2", "/milkbox2", "/sepet2", GameData::Hayvan2, GameData::Sut2},
    {3, "FeedArea3", "/milkbox3", "/sepet3", GameData::Hayvan3, GameData::Sut3},
    {4, "FeedArea4", "/milkbox4", "/sepet4", GameData::Hayvan4, GameData::Sut4},
}};

inline constexpr bool isPen(int number) { return number >= 1 && number <= kPenCount; }
// Pen `number`; std::out_of_range naming the number for anything but 1..4.
const Pen& pen(int number);
