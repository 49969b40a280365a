/*
 * Lists the SpawnType names by enum value; static storage keeps the returned span valid.
 */
#include "game/pool/SpawnType.h"

std::span<const char* const> otlakEnumNames(SpawnType) {
  static constexpr const char* kNames[] = {"Nothing", "Position", "Rotation", "Delayed"};
  return kNames;
}
