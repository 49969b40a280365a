#pragma once
// The boot scene's starter: on its first frame it initialises the analytics SDK and requests the
// level the saved state names ("level1" for Level 1, "level2" for Level 2; any other value loads
// nothing and the boot scene stays). No fields.

#include "engine/scene/Component.h"

class BaslangicLevel : public otlak::Behaviour {
 public:
  void start() override;  // analytics, then the saved level (this first read loads GameData)
};
