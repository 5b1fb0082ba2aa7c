// The cost of finding the text a graphics screen draws, which the terminal's mosaic shows as
// characters: find_text on the graphs of practice questions 15 to 18 (PRACT.CMP in mode 6: four
// titles, the scales' values and the labels, drawn off the character cells), once per mosaic
// drawn, against the mosaic of the same screen at 80x25 in braille (goal: at most a fifth of it).
// Run by hand: build/bin/bench_terminal_text [COURSE_DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/terminal/graphics_text.h"
#include "host/terminal/terminal_pictures.h"
#include "libs/render/render.h"
#include "pc/pc.h"
#include "pixshow/picture.h"

namespace {

// The fastest of `runs` timings of `work`, in microseconds.
template <typename Work>
double fastest_us(int runs, Work work) {
  double best = 1e18;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string course = argc > 1 ? argv[1] : COURSE_BUILD_DIR;
  std::ifstream file(course + "/PRACT.CMP", std::ios::binary);
  const std::vector<uint8_t> compressed{std::istreambuf_iterator<char>(file), {}};
  if (compressed.empty()) {
    std::fprintf(stderr, "bench_terminal_text: cannot read %s/PRACT.CMP\n", course.c_str());
    return 1;
  }
  auto block = std::make_unique<pc::MachineBlock>();
  block->mode = 6;
  pixshow::expand_picture(compressed.data(), compressed.size(), block->display, 0);
  const render::Image image = render::render(*block);
  const std::vector<uint8_t> dots = host::cga_numbers(image);
  std::size_t runs_found = 0;
  const double find_us =
      fastest_us(20, [&] { runs_found = host::find_text(*block, dots, image.width).size(); });
  const double mosaic_us = fastest_us(
      20, [&] { (void)host::mosaic(image, 80, 25, host::TerminalGraphics::Braille, true); });
  std::printf(
      "find_text on the graphs: %.0f us (%zu runs); the 80x25 braille mosaic: %.0f us; "
      "ratio %.2f\n",
      find_us, runs_found, mosaic_us, find_us / mosaic_us);
  return 0;
}
