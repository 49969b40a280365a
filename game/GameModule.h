#pragma once
// The game as an engine module: every program that plays the farm puts it in its EngineDef.

#include "engine/EngineModule.h"

const otlak::EngineModule& gameModule();
