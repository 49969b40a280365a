#pragma once
// How ExampleSpawning spawns its demonstration cubes; also an unread editor field of the tools.
// Stored as a 32-bit int; level data may give the number or the name.

#include <cstdint>
#include <span>

enum class SpawnType : std::int32_t {
  Nothing = 0,   // Spawn(name): switched on where it was last left
  Position = 1,  // Spawn(name, position)
  Rotation = 2,  // Spawn(name, position, rotation)
  Delayed = 3,   // DelayedSpawn(name, 5, position, rotation)
};

// Names for level data and the dump, in value order.
std::span<const char* const> otlakEnumNames(SpawnType);
