// The author's readable sources, frame sources (framec) and settings sources (cfgwrite), and
// what the runtime reads back from the files made of them: every frame exactly as written, every
// setting as given.
//
// Input: a frame source, a line "%%config", then a settings source.
#include <sstream>

#include "fuzz_support.h"
#include "libs/frame_source/frame_source.h"
#include "tools/authoring/config_source.h"
#include "tools/authoring/frame_files.h"

namespace {

void check_config(const std::string& source) {
  std::istringstream in(source);
  course::CourseConfig config = authoring::default_config();
  authoring::SourceErrors errors;
  authoring::parse_config_source("fuzz.config", in, config, errors);
  for (const authoring::SourceError& error : errors) (void)authoring::describe(error);
  if (!errors.empty()) return;
  const std::string record = authoring::config_record(config);
  if (record.size() != authoring::kConfigSize) __builtin_trap();
  const course::CourseConfig read = course::parse_config(
      "COURSE", reinterpret_cast<const uint8_t*>(record.data()), record.size());
  if (read.colour_flag != config.colour_flag || read.demo_delay != config.demo_delay ||
      read.enter_key != config.enter_key || read.second_key != config.second_key ||
      read.highlight_marker != config.highlight_marker || read.run_mode != config.run_mode ||
      read.trap_key_11 != config.trap_key_11 || read.trap_key_12 != config.trap_key_12 ||
      read.type_ahead != config.type_ahead || read.frame_end != config.frame_end)
    __builtin_trap();
  for (int i = 0; i < 6; ++i)
    if (read.box_chars[i] != config.box_chars[i]) __builtin_trap();
}

void check_frames(const std::string& source) {
  std::istringstream in(source);
  authoring::FrameSet set;
  authoring::SourceErrors errors;
  authoring::parse_frame_source("fuzz.frames", in, set, errors);
  for (const authoring::SourceError& error : errors) (void)authoring::describe(error);
  if (!errors.empty() || !set.hasEnd || set.frames.empty()) return;
  if (set.frames.rbegin()->first > 5000) return;  // a large but dull index
  authoring::FrameFiles files;
  if (!authoring::build_frame_files(set.frames, set.endCharacter, files)) return;
  fuzz::write_file("COURSE.FRM", files.text);
  fuzz::write_file("COURSE.IND", files.index);
  auto runtime = fuzz::fresh_runtime();
  course::Runtime& rt = *runtime;
  rt.config.frame_end = set.endCharacter;
  if (!course::open_frames(rt)) __builtin_trap();
  for (const auto& [number, text] : set.frames) {
    // The course shows and stores texts up to a zero byte: none may stand inside a frame.
    if (text.size() > authoring::kMaxFrameLength || text.find('\0') != std::string::npos)
      __builtin_trap();
    const int length = course::load_frame(rt, number);
    if (length != static_cast<int>(text.size()) || text != std::string(rt.frames.buffer, length))
      __builtin_trap();
  }
  course::close_frames(rt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  fuzz::enter_scratch_folder();
  auto [frames, config] = fuzz::split_two(data, size, "\n%%config\n");
  check_frames(frames);
  check_config(config);
  return 0;
}
