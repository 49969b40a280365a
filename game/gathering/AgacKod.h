#pragma once
// A tree stage. A tree is a root with three stage children (0 first, 1 second, 2 what remains);
// children 0 and 1 carry this component. Each axe contact while the bag is not full adds 1 per
// active stage among 0 and 1, starts this stage's animation, schedules the switch to the next
// stage and drops a clone of agacpref at the axe.

#include "engine/level/Template.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class AgacKod : public otlak::Behaviour {
 public:
  // ---- fields, in declaration order ----
  otlak::TemplateRef agacpref;  // editor: cloned at the axe on every counted hit

  void onTriggerEnter(otlak::Collider& other) override;  // the counted hit

  // ---- called by name ----
  void ilkNesneGecik();     // first stage done: 0 off, 1 on (with its collider)
  void ikinciNesneGecik();  // second stage done: 1 off, 2 on

 private:
  otlak::Transform& stage(int index) const;

  otlak::ObjectRef agacParent;  // the tree root, taken again at every hit
  otlak::ObjectRef o;           // the latest clone; clones are never removed here
  otlak::ObjectRef canta;       // never set or read
};
