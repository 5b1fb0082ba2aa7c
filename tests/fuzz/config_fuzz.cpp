// The .CFG reader and start-up over any configuration file: every setting then at work (box
// characters, the highlight marker, the frame end character, the printer stream).
#include "fuzz_support.h"

namespace {

// Frames 0 to 2 ending at several characters a configuration might name as the end.
void write_frames() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string text = "A ~B~ C`\r\nD@E@F~G\x01\r\n~~ H\xff\r\n";
  fuzz::write_file("COURSE.FRM", text);
  fuzz::write_file("COURSE.IND", "      0\r\n      9\r\n     13\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enter_scratch_folder();
  write_frames();
  course::CourseConfig parsed = course::parse_config("COURSE", data, size);
  if (parsed.base_name != "COURSE" || parsed.printer_name[3] != 0) __builtin_trap();

  fuzz::write_file("COURSE.CFG", data, size < 128 ? size : 128);
  auto runtime = fuzz::fresh_runtime();
  course::Runtime& rt = *runtime;
  try {
    course::start_up(rt, "COURSE");
  } catch (const fuzz::ProgramEnded&) {
    return 0;
  }
  fuzz::run(rt, course::SHOWTX, "1,1,7,1,H,40,0");
  fuzz::run(rt, course::SHOWTX, "2,1,7,1,V,20,1");
  fuzz::run(rt, course::SHOWTX, "3,1,7,1,H,20,[1]1,R");
  fuzz::run(rt, course::WINDOW, "5,5,12,60,7,1,Y");
  course::draw_box(rt, 14, 2, 20, 70, 0x1e);
  fuzz::run(rt, course::GETTXT, "");
  course::close_down(rt);
  return 0;
}
