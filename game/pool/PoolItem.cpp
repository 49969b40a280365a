/*
 * Builds a pool entry from its four values and maps the same members to level fields; template_
 * has its underscore because template is a C++ keyword.
 */
#include "game/pool/PoolItem.h"

PoolItem::PoolItem(std::string name_, int preloadAmount_, otlak::TemplateRef tmpl, bool reparent_)
    : name(std::move(name_)),
      template_(std::move(tmpl)),
      preloadAmount(preloadAmount_),
      reparent(reparent_) {}

void PoolItem::reflect(otlak::StructFields<PoolItem>& f) {
  f.field("name", &PoolItem::name)
      .field("template", &PoolItem::template_)
      .field("preloadAmount", &PoolItem::preloadAmount)
      .field("reparent", &PoolItem::reparent);
}
