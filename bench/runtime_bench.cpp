// Cost of the course runtime per statement: a mix of COMPUT, IFGOTO and SETSTR run through the
// argument list and the symbol table, against the same work written directly in C++, with a
// small table (the mix's own eight variables) and with tutor's table of 80 entries. Each mix runs
// two ways: as compiled content runs it (argument texts split by coursec, names bound on first
// use) and through setargs with every name searched on every use, as content ran before.
//   build/bin/bench_runtime [--benchmark_repetitions=8] [--benchmark_min_time=0.2s]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

constexpr int kStatementsPerRound = 3;
constexpr int kRepeats = 10;  // rounds a measured iteration runs
constexpr const char* kMix[kStatementsPerRound] = {
    "F1,YCOL3,ITEM,+,10,*,10,+",
    "PRA025,ITEM,!=,7,&,ITEM,!=,23,&,ANGLZ,!=,21",
    "S3,S1,S,\" < \",S2,S",
};

void declare(course::Runtime& rt, const char* args, bool strings) {
  course::setargs(rt, args);
  if (strings) {
    course::DCLSTR(rt, 80, 400);
  } else {
    course::DCLNUM(rt, 80);
  }
}

// tutor's declarations, then numbers until the table holds its 80 entries.
void declare_full_table(course::Runtime& rt) {
  for (const char* args : {"30,S1,S2,S3,S4,S5,FLAG,COI,ANS", "80,S", "20,ANSWER", "2,U,NULL"})
    declare(rt, args, true);
  for (const char* args : {"-99,700,INTANS,RETFLG,SW3,SW6,OPT,F10SW",
                           "-99,999,X,X1,Y1,R1,R2,R3,C1,C2,C3,C4,SW1,SW2,N1,N2,N3",
                           "-99,999,ROW,COL,FG,FG1,FG2,COLM,ROW1,ROW2,COL1,COL2",
                           "-99,999,MAX,LEN,LN,MAX1,MAX2,ITEM,MLT,MIN,F1,F2,IROW",
                           "-999,900,XCOL,XCOL1,YCOL,YCOL1,ZCOL,VTEX,CHAR",
                           "-999,900,ANGLW,ANGLX,ANGLY,ANGLZ,XCOL2,XCOL3,YCOL2,YCOL3"})
    declare(rt, args, false);
  while (rt.symbols.count < 80) declare(rt, "0,9,PAD", false);
}

// Only the variables the mix uses.
void declare_small_table(course::Runtime& rt) {
  declare(rt, "30,S1,S2,S3", true);
  declare(rt, "80,S", true);
  declare(rt, "-99,999,ITEM,F1", false);
  declare(rt, "-999,900,ANGLZ,YCOL3", false);
}

void set_text(course::Runtime& rt, const char* name, const char* value) {
  course::setargs(rt, (std::string(name) + ",\"" + value + "\"").c_str());
  course::SETSTR(rt);
}

// A runtime on a private machine whose messages go nowhere, with the table declared.
struct MixFixture {
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
  int null_fd = ::open("/dev/null", O_WRONLY);
  std::unique_ptr<course::Runtime> runtime;

  explicit MixFixture(int table_size) {
    machine->console().redirect_output(null_fd);
    runtime = std::make_unique<course::Runtime>(*machine);
    if (table_size >= 80) {
      declare_full_table(*runtime);
    } else {
      declare_small_table(*runtime);
    }
    set_text(*runtime, "S1", "3");
    set_text(*runtime, "S", "4");
    set_text(*runtime, "S2", "7");
  }
  ~MixFixture() {
    runtime.reset();
    ::close(null_fd);
  }
  int32_t& item() { return runtime->symbols.entries[course::lookup(*runtime, "ITEM")].value; }
};

// The mix as coursec compiles it: one routine of kRepeats rounds of the three statements.
struct CompiledMix {
  std::vector<course::SplitText> texts;
  std::vector<course::Step> steps;
  course::CompiledRoutine routine{};
  course::CompiledProgram program{};
  CompiledMix() {
    for (const char* text : kMix) texts.emplace_back(text);
    int (*const routines[])(course::Runtime&) = {&course::COMPUT, nullptr, &course::SETSTR};
    for (int round = 0; round < kRepeats; ++round) {
      for (int i = 0; i < kStatementsPerRound; ++i) {
        // IFGOTO goes on with the next step either way.
        const int32_t next = static_cast<int32_t>(steps.size()) + 1;
        steps.push_back({routines[i] ? course::StepOp::Statement : course::StepOp::JumpIf, 0, next,
                         0, &texts[i].args(), routines[i], nullptr});
      }
    }
    routine = {steps.data(), static_cast<int32_t>(steps.size()), 0};
    program = {&routine, nullptr, 80, 400};
  }
};

// range(0): the table's size; range(1): 1 as compiled content runs, 0 through setargs.
void BM_Runtime(benchmark::State& state) {
  MixFixture fixture(static_cast<int>(state.range(0)));
  const bool compiled = state.range(1) != 0;
  CompiledMix mix;
  int32_t& item = fixture.item();
  course::Runtime& rt = *fixture.runtime;
  int32_t round = 0;
  for (auto _ : state) {
    if (compiled) {
      item = round++ & 31;
      course::run_routine(rt, mix.program, 0);
      continue;
    }
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      item = round++ & 31;
      course::setargs(rt, kMix[0]);
      course::COMPUT(rt);
      course::setargs(rt, kMix[1]);
      benchmark::DoNotOptimize(course::IFGOTO(rt, true));
      course::setargs(rt, kMix[2]);
      course::SETSTR(rt);
    }
  }
  benchmark::DoNotOptimize(fixture.runtime->symbols.entries[0].value);
  state.SetItemsProcessed(state.iterations() * kStatementsPerRound * kRepeats);
}
BENCHMARK(BM_Runtime)
    ->ArgNames({"table", "compiled"})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({80, 0})
    ->Args({80, 1});

// The same three steps on plain variables.
struct Plain {
  int32_t f1 = 0, ycol3 = 0, item = 0, anglz = 0;
  char s1[31] = "3", s[81] = "4", s2[31] = "7", s3[31] = "";
};

bool append(char* target, std::size_t maximum, std::size_t& used, const char* source) {
  std::size_t n = std::strlen(source);
  if (used + n > maximum) return false;
  std::memcpy(target + used, source, n);
  used += n;
  return true;
}

void BM_Direct(benchmark::State& state) {
  Plain v;
  int32_t round = 0;
  for (auto _ : state) {
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      benchmark::DoNotOptimize(v);
      v.item = round++ & 31;
      int32_t r = static_cast<int32_t>((static_cast<uint32_t>(v.ycol3) + v.item) * 10u + 10u);
      if (r >= -99 && r <= 999) v.f1 = r;
      benchmark::DoNotOptimize(v.item != 7 && v.item != 23 && v.anglz != 21);
      std::size_t used = 0;
      const char* sources[] = {v.s1, v.s, " < ", v.s2, v.s};
      for (const char* source : sources)
        if (!append(v.s3, 30, used, source)) break;
      v.s3[used] = 0;
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kStatementsPerRound * kRepeats);
}
BENCHMARK(BM_Direct);

// Prints, after the table of runs, each mix's time per statement and its ratio to direct C++.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The least CPU time of each benchmark's repetitions: other work on the machine only adds.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      double ns = run.GetAdjustedCPUTime() / (kStatementsPerRound * kRepeats);
      auto [at, fresh] = per_statement_.try_emplace(run.run_name.str(), ns);
      if (!fresh && ns < at->second) at->second = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double direct = per_statement_["BM_Direct"];
    if (direct <= 0) return;
    std::printf("\nper statement (direct C++ %.2f ns)   setargs, searched   compiled, bound\n",
                direct);
    for (int table : {8, 80}) {
      std::string name = "BM_Runtime/table:" + std::to_string(table) + "/compiled:";
      double before = per_statement_[name + "0"], after = per_statement_[name + "1"];
      if (before > 0 && after > 0)
        std::printf("table of %2d entries         %7.1f ns %5.1fx   %7.1f ns %5.1fx\n", table,
                    before, before / direct, after, after / direct);
    }
  }

 private:
  std::map<std::string, double> per_statement_;
};

}  // namespace

// Repetitions of every benchmark in turn, so that what else the machine runs falls on all alike.
int main(int argc, char** argv) {
  benchmark::AddCustomContext("figures", "the least CPU time of the repetitions, per statement");
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=8";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  char min_time[] = "--benchmark_min_time=0.2s";
  args.insert(args.begin() + 1, {repetitions, interleaving, min_time});
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
