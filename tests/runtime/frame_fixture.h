// A runtime whose frame files are made, for each test, in a fresh folder with the frame
// compiler's own library.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "libs/frame_source/frame_source.h"
#include "runtime_fixture.h"
#include "tools/authoring/frame_files.h"

class FrameTest : public RuntimeTest {
 protected:
  static constexpr char kEnd = '~';
  static constexpr char kMarker = '^';

  FrameTest() {
    char pattern[] = "/tmp/frames-test-XXXXXX";
    folder_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    rt.config.base_name = "COURSE";
    rt.config.frame_end = kEnd;
    rt.config.highlight_marker = kMarker;
    rt.config.colour_flag = 'C';
    rt.video.clear_screen();
  }
  ~FrameTest() override {
    course::close_frames(rt);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  // Frame files holding `frames` (texts as the PC's bytes), opened as start-up opens them.
  void use_frames(const std::map<int, std::string>& frames) {
    authoring::FrameFiles files;
    ASSERT_TRUE(authoring::build_frame_files(frames, kEnd, files));
    use_files(files.text, files.index);
  }

  // Frame files from a frame source.
  void use_source(const std::string& source) {
    authoring::FrameSet set;
    authoring::SourceErrors errors;
    std::istringstream in(source);
    authoring::parse_frame_source("test.frames", in, set, errors);
    ASSERT_TRUE(errors.empty()) << authoring::describe(errors.front());
    use_frames(set.frames);
  }

  // Frame files with exactly these bytes.
  void use_files(const std::string& text, const std::string& index) {
    write_file("COURSE.FRM", text);
    write_file("COURSE.IND", index);
    ASSERT_TRUE(course::open_frames(rt));
  }

  void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string buffer() { return rt.frames.buffer; }

 private:
  std::filesystem::path folder_, previous_;
};
