#pragma once
// Every gathering tool stops at the same line: the bag takes more while its grass is under its
// capacity.

#include "game/state/GameData.h"

inline bool bagNotFull() { return GameData::Otsayisi < static_cast<float>(GameData::Cantalimit); }
