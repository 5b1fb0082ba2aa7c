/*
 * Reads the 1024-byte table into a zeroed buffer, copies it into resident memory and sets vector
 * 1Fh last, so a failure in an earlier step returns nonzero before this code has touched the
 * vector.
 */
#include "chrtab/chrtab.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr std::size_t kTableBytes = 1024;  // 128 shapes of 8 rows
}

int chrtab_main(pc::Machine& machine, const std::vector<std::string>&) {
  pc::Console& console = machine.console();
  FILE* file = machine.drives().fopen("EXTASCII.TAB", "rb");
  if (file == nullptr) {
    console.print("\nUnable to open EXTASCII.TAB");
    console.flush();
    return 255;
  }
  // A short file leaves the shapes beyond its end blank.
  uint8_t table[kTableBytes] = {};
  [[maybe_unused]] std::size_t read = std::fread(table, 1, sizeof table, file);
  std::fclose(file);

  const std::optional<uint32_t> address = machine.keep_resident(kTableBytes);
  if (!address || !machine.write_resident(*address, table, kTableBytes)) {
    console.print("\nNo memory to keep EXTASCII.TAB resident");
    console.flush();
    return 1;
  }
  // Splits the linear address into 16-byte paragraph and remainder: 12345h gives 1234h and 5.
  machine.set_vector_1f(static_cast<uint16_t>(*address >> 4), static_cast<uint16_t>(*address & 15));
  return 0;
}
