// Cost of the course runtime per statement: a mix of COMPUT, IFGOTO and SETSTR run through the
// argument list and the symbol table, full at 80 entries, against the same work written directly
// in C++. Prints the ratio at the end.
//   build/bin/bench_runtime [--benchmark_min_time=2s]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "runtime/runtime.h"

namespace {

constexpr int kStatementsPerRound = 3;

void declare(const char* args, bool strings) {
  course::setargs(args);
  if (strings) {
    course::DCLSTR(80, 400);
  } else {
    course::DCLNUM(80);
  }
}

// tutor's declarations, then numbers until the table holds its 80 entries.
void declare_full_table() {
  for (const char* args : {"30,S1,S2,S3,S4,S5,FLAG,COI,ANS", "80,S", "20,ANSWER", "2,U,NULL"})
    declare(args, true);
  for (const char* args : {"-99,700,INTANS,RETFLG,SW3,SW6,OPT,F10SW",
                           "-99,999,X,X1,Y1,R1,R2,R3,C1,C2,C3,C4,SW1,SW2,N1,N2,N3",
                           "-99,999,ROW,COL,FG,FG1,FG2,COLM,ROW1,ROW2,COL1,COL2",
                           "-99,999,MAX,LEN,LN,MAX1,MAX2,ITEM,MLT,MIN,F1,F2,IROW",
                           "-999,900,XCOL,XCOL1,YCOL,YCOL1,ZCOL,VTEX,CHAR",
                           "-999,900,ANGLW,ANGLX,ANGLY,ANGLZ,XCOL2,XCOL3,YCOL2,YCOL3"})
    declare(args, false);
  while (course::Runtime::current().symbols.count < 80) declare("0,9,PAD", false);
}

void set_text(const char* name, const char* value) {
  course::setargs((std::string(name) + ",\"" + value + "\"").c_str());
  course::SETSTR();
}

void BM_Runtime(benchmark::State& state) {
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
  int null_fd = ::open("/dev/null", O_WRONLY);
  machine->console().redirect_output(null_fd);
  course::Runtime runtime(*machine);
  declare_full_table();
  set_text("S1", "3");
  set_text("S", "4");
  set_text("S2", "7");
  int32_t& item = runtime.symbols.entries[course::lookup("ITEM")].value;
  int32_t round = 0;
  for (auto _ : state) {
    item = round++ & 31;
    course::setargs("F1,YCOL3,ITEM,+,10,*,10,+");
    course::COMPUT();
    course::setargs("PRA025,ITEM,!=,7,&,ITEM,!=,23,&,ANGLZ,!=,21");
    benchmark::DoNotOptimize(course::IFGOTO(true));
    course::setargs("S3,S1,S,\" < \",S2,S");
    course::SETSTR();
  }
  benchmark::DoNotOptimize(runtime.symbols.entries[0].value);
  state.SetItemsProcessed(state.iterations() * kStatementsPerRound);
  ::close(null_fd);
}
BENCHMARK(BM_Runtime);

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
  state.SetItemsProcessed(state.iterations() * kStatementsPerRound);
}
BENCHMARK(BM_Direct);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        per_statement_[run.benchmark_name()] =
            run.GetAdjustedRealTime() / kStatementsPerRound;  // in the run's time unit (ns)
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double runtime = per_statement_["BM_Runtime"], direct = per_statement_["BM_Direct"];
    if (runtime > 0 && direct > 0)
      std::printf("per statement: runtime %.1f ns, direct C++ %.2f ns, ratio %.0f\n", runtime,
                  direct, runtime / direct);
  }

 private:
  std::map<std::string, double> per_statement_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
