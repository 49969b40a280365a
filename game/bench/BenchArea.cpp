/*
 * Adds up trigger Enter and Exit events, whatever the other collider is.
 */
#include "game/bench/BenchArea.h"

void BenchArea::onTriggerEnter(otlak::Collider&) { ++entered_; }

void BenchArea::onTriggerExit(otlak::Collider&) { ++exited_; }
