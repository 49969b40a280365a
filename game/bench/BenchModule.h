#pragma once
// The benchmark scenarios' components (BurstBench, BenchPiece, BenchArea) as an engine module of
// their own: only what runs a benchmark adds it (`otlak bench`, bench/, the web page's ?bench=),
// so the shipped game knows nothing of them.

#include "engine/EngineModule.h"

const otlak::EngineModule& benchModule();
