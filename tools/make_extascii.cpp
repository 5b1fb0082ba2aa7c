// make_extascii: writes EXTASCII.TAB, the 128 upper character shapes that chrtab installs, taken
// from characters 128 to 255 of the adapter font.
//
//   make_extascii OUTPUT
#include <cstdio>

#include "pc/pc.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_extascii OUTPUT\n");
    return 2;
  }
  constexpr std::size_t kTableBytes = 128 * 8;
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr ||
      std::fwrite(pc::adapter_font() + kTableBytes, 1, kTableBytes, out) != kTableBytes ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "make_extascii: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
