// Frame lookup over a damaged .IND/.FRM pair: frame_field, GETTXT, SHOWTX and the defined
// windows over items of any shape.
//
// Input: the index file, a line "%%frm", the text file, a line "%%items", then one item a line.
// The first byte of the text part (when there is one) is the configured frame end character.
#include <cstring>
#include <sstream>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  fuzz::enter_scratch_folder();
  auto [index, rest] = fuzz::split_two(data, size, "\n%%frm\n");
  auto [text, items] =
      fuzz::split_two(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), "\n%%items\n");
  char end = '`';
  if (!text.empty()) {
    end = text[0];
    text.erase(0, 1);
  }
  fuzz::write_file("COURSE.FRM", text);
  fuzz::write_file("COURSE.IND", index);

  auto runtime = fuzz::fresh_runtime();
  course::Runtime& rt = *runtime;
  rt.config.frame_end = end;
  if (!course::open_frames(rt)) __builtin_trap();
  course::setargs(rt, "-32768,32767,N,F,G[3]");
  course::DCLNUM(rt, 20);
  course::setargs(rt, "30,S,T[2]");
  course::DCLSTR(rt, 20, 200);
  fuzz::run(rt, course::SETNUM, "F,2");

  std::istringstream lines(items);
  std::string item;
  for (int k = 0; k < 16 && std::getline(lines, item); ++k) {
    item.resize(std::min<std::size_t>(item.size(), 120));
    const std::string text = item.c_str();  // up to a zero byte, as content texts are
    int at = course::frame_field(rt, text.c_str());
    if (at < 0 || at >= course::kFrameTextSize) __builtin_trap();
    if (rt.frames.buffer[course::kFrameTextSize - 1] != 0) __builtin_trap();
    course::load_frame(rt, course::decimal_value(text.c_str()));
    fuzz::run(rt, course::GETTXT, ("S," + text).c_str());
    fuzz::run(rt, course::GETTXT, ("T[1]," + text).c_str());
    fuzz::run(rt, course::SHOWTX, ("3,2,7,1,H,30," + text).c_str());
    fuzz::run(rt, course::SHOWTX, ("3,2,7,1,v,5," + text + ",R").c_str());
    fuzz::run(rt, course::DEFWIN, "0,2,2,20,70,7,12,1,Y,Y,N,Y");
    fuzz::run(rt, course::WINTXT, ("0," + text + "," + text).c_str());
  }
  course::close_frames(rt);
  return 0;
}
