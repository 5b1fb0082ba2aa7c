// Shared by the fuzz targets: one private machine for the whole run (as one PC runs
// program after program), a scratch folder as the current folder, a fresh runtime
// per input, and a way out of a program's end that returns to the target.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/runtime.h"

namespace fuzz {

// A program end (ENDRUN, a start-up failure, no keyboard) inside a target.
using ProgramEnded = pc::TaskExit;

// Virtual clock from 1987-09-01 08:00:00, so that waits cost nothing.
constexpr int64_t kStart = 557481600;

inline pc::Machine& machine() {
  static std::unique_ptr<pc::Machine> instance = [] {
    auto m = pc::Machine::create(true, kStart);
    // Messages go nowhere: the targets look for crashes, not texts.
    m->console().redirect_output(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    return m;
  }();
  return *instance;
}

// A fresh folder of its own, made the current folder, for files a target writes.
inline void enter_scratch_folder() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/course-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  std::filesystem::current_path(pattern);
  static std::string folder = pattern;
  std::atexit([] { std::filesystem::remove_all(folder); });
}

inline void write_file(const char* name, const uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

inline void write_file(const char* name, const std::string& bytes) {
  write_file(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A runtime as start-up leaves it (colour display, the usual settings), on the shared machine,
// where a program end throws ProgramEnded.
inline std::unique_ptr<course::Runtime> fresh_runtime() {
  pc::Machine& m = machine();
  m.video().set_mode(3);
  auto runtime = std::make_unique<course::Runtime>(m);
  course::Runtime& rt = *runtime;
  rt.config.base_name = "COURSE";
  rt.config.colour_flag = 'C';
  rt.config.enter_key = 13;
  rt.config.second_key = 27;
  rt.config.highlight_marker = '~';
  rt.config.frame_end = '`';
  rt.config.type_ahead = 'Y';
  const int box[6] = {201, 205, 187, 186, 200, 188};
  for (int i = 0; i < 6; ++i) rt.config.box_chars[i] = box[i];
  return runtime;
}

// Runs a statement with an argument text; a program end inside it is an ordinary result.
template <typename Statement>
void run(course::Runtime& rt, Statement statement, const char* args) {
  course::setargs(rt, args);
  try {
    statement(rt);
  } catch (const ProgramEnded&) {
  }
}

// Splits `data` at the first `separator` (the second part empty when there is none): lets one
// input carry several files.
inline std::pair<std::string, std::string> split_two(const uint8_t* data, std::size_t size,
                                                     const std::string& separator) {
  std::string all(reinterpret_cast<const char*>(data), size);
  std::size_t at = all.find(separator);
  if (at == std::string::npos) return {all, {}};
  return {all.substr(0, at), all.substr(at + separator.size())};
}

}  // namespace fuzz
