/*
 * Obtains the machine first; the task's result becomes the exit code.
 */
#include "chrtab/chrtab.h"

int main(int argc, char** argv) {
  std::unique_ptr<pc::Machine> machine = pc::Machine::attach_or_start_host(argc, argv);
  return chrtab_main(*machine, argc, argv);
}
