#include "engine/ui/Image.h"

#include "engine/level/Registry.h"

namespace otlak {

OTLAK_REGISTER(registerImage) {
  registry.add<Image>("Image").field("color", &Image::color).field("sprite", &Image::sprite);
}

}  // namespace otlak
