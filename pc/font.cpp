// The adapter's built-in font; the bytes are generated at build time (see fontgen).
#include "pc/pc.h"

namespace pc {

extern const uint8_t kAdapterFont[2048];

const uint8_t* adapter_font() { return kAdapterFont; }

}  // namespace pc
