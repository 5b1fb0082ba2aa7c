// A runtime on a private machine in a graphics mode, with readers of the dots in display memory
// and a scratch folder as the current directory for picture and table files.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime_fixture.h"

using Dot = std::pair<int, int>;  // (row, column)
using Dots = std::set<Dot>;
using Bytes = std::vector<uint8_t>;

// The dots of row y from column `from` to `to`, `step` apart.
inline Dots row_run(int y, int from, int to, int step = 1) {
  Dots dots;
  for (int x = from; x <= to; x += step) dots.insert({y, x});
  return dots;
}

// Pseudo-random bytes, the same for the same seed.
inline Bytes noise(std::size_t size, unsigned seed) {
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  return bytes;
}

class GraphicsTest : public RuntimeTest {
 protected:
  std::filesystem::path previous_dir_ = std::filesystem::current_path();
  std::filesystem::path dir_;

  GraphicsTest() {
    char pattern[] = "/tmp/graphics_test_XXXXXX";
    dir_ = ::mkdtemp(pattern);
    std::filesystem::current_path(dir_);
  }
  ~GraphicsTest() override {
    std::filesystem::current_path(previous_dir_);
    std::filesystem::remove_all(dir_);
  }

  // Mode 4 (320 by 200, four colours) or 6 (640 by 200, two colours), as SCREEN sets it.
  void mode(int m) {
    machine->video().set_mode(m);
    rt.display.kind = m == 4 ? 'M' : m == 6 ? 'H' : 'T';
  }
  const uint8_t* display() { return machine->block().display; }
  Bytes screen() { return Bytes(display(), display() + pc::kDisplayBytes); }

  static int line_offset(int y) { return (y & 1) * 8192 + (y >> 1) * 80; }
  int width() { return machine->block().mode == 4 ? 320 : 640; }
  // The colour of a dot, read from display memory.
  int dot(int y, int x) {
    const uint8_t* d = display();
    if (machine->block().mode == 4) return (d[line_offset(y) + x / 4] >> (6 - 2 * (x % 4))) & 3;
    return (d[line_offset(y) + x / 8] >> (7 - x % 8)) & 1;
  }
  // Every dot that is not colour 0.
  Dots lit() {
    Dots dots;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < width(); ++x)
        if (dot(y, x) != 0) dots.insert({y, x});
    return dots;
  }

  void write_file(const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  // Runs a statement as compiled content does: its argument text, then the operation.
  template <typename Statement>
  void run(Statement statement, const char* args) {
    course::setargs(rt, args);
    statement(rt);
  }
};
