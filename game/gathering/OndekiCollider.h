#pragma once
// The front sensor: a trigger volume in front of the farmer. While a tree stage or tuft ("Agac",
// "Short") is in it the farmer chops ("vuracakmi"), while the pond ("Havuz") is in it he fishes
// ("fishing"); neither starts while the bag is full or he runs. Whenever chopping stops it
// switches the tool's box collider off, so the tool cannot hit outside a swing.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class OndekiCollider : public otlak::Behaviour {
 public:
  // ---- fields, in declaration order ----
  otlak::ObjectRef balta;  // editor: the axe; not read
  otlak::ObjectRef
      baltasap;  // editor: the tool's hitting object, whose BoxCollider is switched off here
  otlak::ObjectRef stickman;  // editor: the farmer's model, whose Animator gets the two bools
  otlak::ObjectRef agac;      // the last target that stayed in the volume; never cleared here

  // ---- engine hooks ----
  void start() override;                                // both flags false
  void onTriggerStay(otlak::Collider& other) override;  // raises chopping or fishing
  // A real leave lowers them, tool collider off
  void onTriggerExit(otlak::Collider& other) override;
  void update()
      override;  // writes the bools (previous values), then drops lost or full-bag targets

  // ---- state, read-only ----
  bool vuruyorMuValue() const { return vuruyorMu; }            // chopping
  bool vuruyorMuBalikValue() const { return vuruyorMuBalik; }  // fishing
  int hangiCiftlikValue() const { return hangiCiftlik; }  // 1 chopping target, 2 pond, 0 none yet

 private:
  void switchOffTool();

  bool vuruyorMu = false;
  bool vuruyorMuBalik = false;
  int hangiCiftlik = 0;
};
