#pragma once
// Button: a clickable rectangle. A click is a press and a release both over this button while it
// is active, enabled and interactable, with no other button on top; it is taken in the interface
// pass right after input (frame step 2) and calls the bound method at once.
// Level fields: "interactable" (true), "onClick" ({"target", "component", "method"}, see
// ButtonBinding.h). The button draws nothing itself: an Image on the same object is its face.

#include "engine/ui/ButtonBinding.h"
#include "engine/ui/Widget.h"

namespace otlak {

class Button : public Widget {
 public:
  bool interactable = true;
  ButtonBinding onClick;

  void click();  // calls the bound method now (errors are logged); counts the click
  int clickCount() const { return clicks_; }

 private:
  int clicks_ = 0;
};

}  // namespace otlak
