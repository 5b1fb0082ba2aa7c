/*
 * Expands the picture file named by the first argument into a zeroed image, ORs it onto the screen
 * and then tells a listener its description; without an argument or a file that opens, it prints a
 * message and returns 1.
 */
#include "pixshow/pixshow.h"

#include <cstdio>
#include <vector>

#include "pixshow/picture.h"

int pixshow_main(pc::Machine& machine, const std::vector<std::string>& args) {
  pc::Console& console = machine.console();
  if (args.size() < 2) {
    console.print("Usage: PIXSHOW FILE.CMP\n");
    console.flush();
    return 1;
  }
  FILE* file = machine.drives().fopen(args[1], "rb");
  if (file == nullptr) {
    console.print("Unable to open %s\n", args[1].c_str());
    console.flush();
    return 1;
  }
  // A picture file fits the 16 KB input buffer; anything beyond it is not read.
  std::vector<uint8_t> records(pixshow::kPictureBytes), image(pixshow::kPictureBytes, 0);
  const std::size_t size = std::fread(records.data(), 1, records.size(), file);
  std::fclose(file);
  // Bytes the records do not reach stay 0, which leaves the screen there as it was.
  pixshow::expand_picture(records.data(), size, image.data(), 0);
  pixshow::show_picture(machine.video(), image.data(), false);
  pixshow::tell_picture_description(machine, args[1]);
  return 0;
}
