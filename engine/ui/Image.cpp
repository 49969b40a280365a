#include "engine/ui/Image.h"

namespace otlak {}  // namespace otlak
