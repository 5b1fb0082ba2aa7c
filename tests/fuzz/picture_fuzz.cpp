// The .CMP reader of PIXSHOW and the picture file of LOADPC under every option letter.
//
// Input: one byte that chooses the reader (and the screen mode), then the file's bytes.
#include <string>

#include "fuzz_support.h"
#include "pixshow/pixshow.h"

namespace {

struct Reader {
  const char* args;  // LOADPC's argument text; nullptr: PIXSHOW
  int mode;
  char kind;
};

constexpr Reader kReaders[] = {
    {nullptr, 6, 'H'},
    {nullptr, 4, 'M'},
    {"\"PIC.CMP\",C", 6, 'H'},
    {"\"PIC.CMP\",C,F", 4, 'M'},
    {"\"PIC.CMP\",E", 6, 'E'},
    {"\"PIC.CMP\",e", 6, 'H'},
    {"\"PIC.CMP\",M,0", 3, 'T'},
    {"\"PIC.CMP\",M,16000", 3, 'T'},
    {"\"PIC.CMP\",M,-5", 3, 'T'},
    {"\"PIC.CMP\",V", 6, 'H'},
    {"\"PIC.CMP\",W,0,0,24,79", 3, 'T'},
    {"\"PIC.CMP\",W,20,70,30,90", 1, 'T'},
    {"\"PIC.CMP\",W,0,0,24,79", 4, 'M'},
    {"\"PIC.CMP\",W,-3,-100,40,200", 6, 'H'},
    {"\"PIC.CMP\",W,5,5,2,2", 6, 'E'},
    {"\"PIC.CMP\",X", 6, 'H'},
    {"\"PIC.CMP\",,F", 4, 'M'},
    {"\"PIC.CMP\"", 3, 'T'},
};
constexpr std::size_t kReaderCount = sizeof kReaders / sizeof kReaders[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 40000) return 0;
  fuzz::enter_scratch_folder();
  const Reader& reader = kReaders[data[0] % kReaderCount];
  fuzz::write_file("PIC.CMP", data + 1, size - 1);
  pc::Machine& machine = fuzz::machine();
  machine.video().set_mode(reader.mode);
  if (reader.args == nullptr) {
    machine.run_task({"PIXSHOW", &pixshow_main}, {"PIXSHOW", "PIC.CMP"});
    return 0;
  }
  auto runtime = fuzz::fresh_runtime();
  course::Runtime& rt = *runtime;
  machine.video().set_mode(reader.mode);
  rt.display.kind = reader.kind;
  fuzz::run(rt, course::LOADPC, reader.args);
  return 0;
}
