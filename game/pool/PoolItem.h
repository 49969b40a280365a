#pragma once
// One named item of a KobbelPool: what is cloned, how many times, and whether returned members go
// back under the item's parent object. A plain record edited as an entry of the pool's list.

#include <string>

#include "engine/level/FieldCodec.h"
#include "engine/level/Template.h"

class PoolItem {
 public:
  PoolItem() = default;
  // The four values in this order; nothing in the game makes items this way (levels do).
  PoolItem(std::string name, int preloadAmount, otlak::TemplateRef tmpl, bool reparent);

  // ---- properties ----
  // Key of Spawn/Despawn, parent name, member stem
  const std::string& Name() const { return name; }
  void setName(std::string v) { name = std::move(v); }
  const otlak::TemplateRef& Template() const { return template_; }  // what is cloned
  void setTemplate(otlak::TemplateRef v) { template_ = std::move(v); }
  // Clones made by the preload; below 1 makes none
  int PreloadAmount() const { return preloadAmount; }
  void setPreloadAmount(int v) { preloadAmount = v; }
  bool Reparent() const { return reparent; }  // Despawn hangs the member under the parent again
  void setReparent(bool v) { reparent = v; }

  // Level fields "name", "template", "preloadAmount", "reparent".
  static void reflect(otlak::StructFields<PoolItem>& f);

 private:
  std::string name;
  otlak::TemplateRef template_;  // "template" in level data
  int preloadAmount = 0;
  bool reparent = false;
};
