#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs them.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     run each target for SECONDS (default 60), one after
#                                             the other; new inputs go to BUILD/corpus/TARGET
#   scripts/fuzz.sh --corpus-only [TARGET...] run each target once over its seed corpus
#   options: --build-dir DIR (default build-fuzz), --build-only, --no-build,
#            --quick-build (no optimisation: a faster build for corpus runs),
#            --parallel N (timed runs: N targets at once, default 1)
# Targets: config frames picture chrtab arguments keys coursec authoring batch host_options
# (default: all).
# Crashes are kept in BUILD/artifacts/TARGET/; a run's log is BUILD/logs/TARGET.log.
# Exit status 1 when a target failed.
set -uo pipefail
# The whole script is one block, read before it runs, so that editing it never upsets a run.
{
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
all=(config frames picture chrtab arguments keys coursec authoring batch host_options)
seconds=60
mode=timed
do_build=1
optimise="-O1 -gline-tables-only"
unity=OFF
parallel=1
targets=()

while (($#)); do
  case "$1" in
    --corpus-only) mode=corpus ;;
    --build-only) mode=none ;;
    --no-build) do_build=0 ;;
    --quick-build) optimise="-O0"; unity=ON ;;
    --build-dir) build="$2"; shift ;;
    --build-dir=*) build="${1#*=}" ;;
    --parallel) parallel="$2"; shift ;;
    --parallel=*) parallel="${1#*=}" ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    [0-9]*) seconds="$1" ;;
    *) targets+=("$1") ;;
  esac
  shift
done
((${#targets[@]})) || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $t "* ]] || { echo "fuzz.sh: no target $t" >&2; exit 2; }
done

if ((do_build)); then
  cxx="$(command -v clang++ || command -v clang++-14)" || { echo "fuzz.sh: clang++ is missing" >&2; exit 2; }
  cc="$(command -v clang || command -v clang-14)"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_FLAGS="$optimise" \
      -DCMAKE_C_FLAGS="$optimise" -DCOURSE_SANITIZE=ON -DCOURSE_FUZZ=ON \
      -DCOURSE_FUZZ_UNITY="$unity" -DCOURSE_BENCH=OFF >/dev/null || exit 1
  fi
  cmake --build "$build" --target fuzz_targets -j"${FUZZ_BUILD_JOBS:-$(nproc)}" >"$build/build.log" 2>&1 \
    || { tail -40 "$build/build.log" >&2; exit 1; }
fi
[ "$mode" = none ] && exit 0

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$build/logs"
failed=0

run_target() {
  local t="$1" bin="$build/fuzz/fuzz_$1" seeds="$root/tests/fuzz/corpus/$1"
  local log="$build/logs/$t.log"
  mkdir -p "$build/artifacts/$t" "$build/corpus/$t"
  if [ "$mode" = corpus ]; then
    (cd "$build" && "$bin" -runs=0 -timeout=20 -rss_limit_mb=4096 \
      -artifact_prefix="$build/artifacts/$t/" "$seeds") >"$log" 2>&1
  else
    (cd "$build" && nice -n 10 "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" "$seeds") \
      >"$log" 2>&1
  fi
  local status=$?
  local stats
  stats="$(grep -a -E '^#[0-9]+' "$log" | tail -1)"
  if ((status)); then
    echo "$t: FAILED (status $status), see $log"
    grep -a -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5
    return 1
  fi
  echo "$t: ok  $stats"
}

if [ "$mode" = corpus ] || ((parallel <= 1)); then
  for t in "${targets[@]}"; do run_target "$t" || failed=1; done
else
  for t in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= parallel)); do sleep 1; done
    rm -f "$build/logs/$t.failed"
    (run_target "$t" || touch "$build/logs/$t.failed") &
  done
  wait
  for t in "${targets[@]}"; do [ -e "$build/logs/$t.failed" ] && failed=1; done
fi
exit $failed
}
