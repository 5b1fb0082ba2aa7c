// EXTASCII.TAB in chrtab: a table file of any length, installed and then drawn from in both
// graphics modes.
#include <fcntl.h>

#include <memory>

#include "chrtab/chrtab.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  fuzz::enter_scratch_folder();
  fuzz::write_file("EXTASCII.TAB", data, size);
  // Each run keeps its table resident: a machine of its own, so that every input is installed.
  std::unique_ptr<pc::Machine> own = pc::Machine::create(true);
  pc::Machine& machine = *own;
  machine.console().redirect_output(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  const int status = machine.run_task({"chrtab", &chrtab_main}, {"chrtab"});
  if (status != 0) __builtin_trap();
  const uint8_t* table = machine.upper_font();
  if (table == nullptr) __builtin_trap();
  for (std::size_t i = 0; i < 1024; ++i)
    if (table[i] != (i < size ? data[i] : 0)) __builtin_trap();
  for (int mode : {4, 6}) {
    machine.video().set_mode(mode);
    for (int c = 120; c < 256; ++c) machine.video().teletype(static_cast<uint8_t>(c));
  }
  return 0;
}
