/*
 * Runs the wrapped source first, then takes back a key press that still needs confirming.
 */
#include "engine/input/ConfirmedKey.h"

#include <utility>

#include "engine/Engine.h"

namespace otlak {

ConfirmedKey::ConfirmedKey(Engine& engine, InputSource& inner, Key key, std::string prompt,
                           double seconds)
    : engine_(engine), inner_(inner), key_(key), prompt_(std::move(prompt)), seconds_(seconds) {}

void ConfirmedKey::feed(Input& input, long long frame) {
  inner_.feed(input, frame);
  if (!input.keyPressed(key_)) return;
  const double now = engine_.time().unscaledTime();
  if (armedUntil_ >= 0.0 && now <= armedUntil_) {
    // Disarming here makes a third press start over.
    armedUntil_ = -1.0;
    engine_.showPrompt("", 0.0);
    return;  // the second press: the game sees it
  }
  // A late press lands here too: armed at 10 for 3 seconds, one at 14 counts as a first press.
  input.withholdKey(key_);
  armedUntil_ = now + seconds_;
  engine_.showPrompt(prompt_, seconds_);
}

}  // namespace otlak
