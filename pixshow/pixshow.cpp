#include "pixshow/pixshow.h"

#include <cstdio>
#include <vector>

int pixshow_main(pc::Machine& machine, int argc, char** argv) {
  pc::Console& console = machine.console();
  if (argc < 2) {
    console.print("Usage: PIXSHOW FILE.CMP\n");
    console.flush();
    return 1;
  }
  FILE* file = pc::dos_fopen(argv[1], "rb");
  if (file == nullptr) {
    console.print("Unable to open %s\n", argv[1]);
    console.flush();
    return 1;
  }
  // A picture file fits the 16 KB input buffer; anything beyond it is not read.
  std::vector<uint8_t> records(pc::kPictureBytes), image(pc::kPictureBytes, 0);
  const std::size_t size = std::fread(records.data(), 1, records.size(), file);
  std::fclose(file);
  pc::expand_picture(records.data(), size, image.data(), 0);
  pc::show_picture(machine.video(), image.data(), false);
  return 0;
}
