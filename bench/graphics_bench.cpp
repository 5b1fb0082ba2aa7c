// Cost of the graphics statements against setting the same dots directly in display memory:
// GRFILL of the whole 320 by 200 screen, and a box filled by 100 DRLINE statements of 200 dots.
// Prints the ratios at the end.
//   build/bin/bench_graphics [--benchmark_min_time=2s]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

constexpr int kBoxTop = 50, kBoxRows = 100, kBoxLeft = 60, kBoxWidth = 200;

struct Screen {
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
  course::Runtime runtime{*machine};
  Screen() {
    machine->video().set_mode(4);
    runtime.display.kind = 'M';
  }
  // Written straight, as the direct C++ it is measured against would: no host copies this
  // machine's screen.
  uint8_t* display() { return const_cast<uint8_t*>(machine->block().display); }
};

// A mode 4 dot straight into display memory, as plot_dot would set it.
inline void set_dot(uint8_t* display, int y, int x, int colour) {
  uint8_t& cell = display[(y & 1) * 8192 + (y >> 1) * 80 + x / 4];
  const int shift = 6 - 2 * (x % 4);
  cell = static_cast<uint8_t>((cell & ~(3 << shift)) | (colour << shift));
}

void BM_GrfillScreen(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    std::memset(screen.display(), 0, pc::kDisplayBytes);
    course::setargs(screen.runtime, "100,160,2");
    course::GRFILL(screen.runtime);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GrfillScreen);

void BM_DirectScreen(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    std::memset(screen.display(), 0, pc::kDisplayBytes);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) set_dot(screen.display(), y, x, 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectScreen);

void BM_DrlineBox(benchmark::State& state) {
  Screen screen;
  std::vector<std::string> lines;
  for (int r = kBoxTop; r < kBoxTop + kBoxRows; ++r)
    lines.push_back(std::to_string(r) + "," + std::to_string(kBoxLeft) + "," + std::to_string(r) +
                    "," + std::to_string(kBoxLeft + kBoxWidth - 1) + ",3,0");
  for (auto _ : state) {
    for (const std::string& line : lines) {
      course::setargs(screen.runtime, line.c_str());
      course::inline_DRLINE(screen.runtime);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrlineBox);

void BM_DirectBox(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    for (int y = kBoxTop; y < kBoxTop + kBoxRows; ++y)
      for (int x = kBoxLeft; x < kBoxLeft + kBoxWidth; ++x) set_dot(screen.display(), y, x, 3);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectBox);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        time_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    ratio("GRFILL of the 320x200 screen", "BM_GrfillScreen", "BM_DirectScreen");
    ratio("100 DRLINE statements (box of 100x200)", "BM_DrlineBox", "BM_DirectBox");
  }

 private:
  void ratio(const char* what, const char* statement, const char* direct) {
    const double a = time_[statement], b = time_[direct];
    if (a > 0 && b > 0) std::printf("%s: %.0f ns, direct %.0f ns, ratio %.1f\n", what, a, b, a / b);
  }
  std::map<std::string, double> time_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
