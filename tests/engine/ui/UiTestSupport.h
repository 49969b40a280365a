#pragma once
// A small interface level and a pointer script for widget tests.

#include <string>

#include "engine/input/InputTimeline.h"
#include "support/TestSupport.h"

namespace otlak::test {

// Queues a pointer event for the frame `offset` frames from now (0 = the next frame run).
inline void pointer(EngineFixture& fx, long long offset, InputTimeline::Event::Kind kind,
                    float x = 0, float y = 0) {
  InputTimeline::Event e;
  e.frame = fx.engine().time().frameCount() + offset;
  e.kind = kind;
  e.hasPosition = kind != InputTimeline::Event::Up || x != 0 || y != 0;
  e.position = Vec2(x, y);
  fx.timeline().add(e);
}

}  // namespace otlak::test
