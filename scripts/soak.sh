#!/usr/bin/env bash
# Whole-program soak: N course instances at once, headless on the virtual clock, each run after
# run with random keys on a copy of the course whose files are randomly damaged (bytes changed,
# cut short, garbage added), for a fixed time. Reports crashes (a fault signal), hangs (a run
# killed at its time limit), sanitizer reports (build the host with -DCOURSE_SANITIZE=ON for
# them) and the growth of the host's peak RSS from the first runs to the last.
#   scripts/soak.sh [--build-dir DIR] [--course DIR] [--instances N] [--seconds S]
#                   [--run-limit S] [--keep DIR]
#   defaults: build-rel beside the source folder (its bin/pchost, its course/), 4 instances,
#   300 seconds, 60 seconds a run. Runs that failed are kept (keys and damaged files) under
#   --keep (default: a new folder in /tmp); exit status 1 when any run crashed, hung or made a
#   sanitizer report.
set -uo pipefail
{
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$root/.." && pwd)/build-rel"
instances=4
seconds=300
run_limit=60
keep=""
course=""
while (($#)); do
  case "$1" in
    --build-dir) build="$2"; shift ;;
    --course) course="$2"; shift ;;
    --instances) instances="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --run-limit) run_limit="$2"; shift ;;
    --keep) keep="$2"; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "soak.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
pchost="$build/bin/pchost"
[ -n "$course" ] || course="$build/course"
[ -x "$pchost" ] || { echo "soak.sh: no $pchost" >&2; exit 2; }
[ -f "$course/COURSE.BAT" ] || { echo "soak.sh: no course in $course" >&2; exit 2; }
[ -n "$keep" ] || keep="$(mktemp -d /tmp/course-soak-XXXXXX)"
mkdir -p "$keep"
work="$(mktemp -d /tmp/course-soak-work-XXXXXX)"
trap 'rm -rf "$work"' EXIT
deadline=$((SECONDS + seconds))

# Damages one file of the copy: RANDOM bytes overwritten, the file cut, or garbage appended.
damage() {
  local file="$1" size
  size=$(stat -c %s "$file")
  case $((RANDOM % 3)) in
    0) ((size > 0)) && dd if=/dev/urandom of="$file" bs=1 count=$((1 + RANDOM % 16)) \
         seek=$(( (RANDOM * 32768 + RANDOM) % size )) conv=notrunc status=none ;;
    1) truncate -s $(( (RANDOM * 32768 + RANDOM) % (size + 1) )) "$file" ;;
    2) head -c $((1 + RANDOM % 512)) /dev/urandom >> "$file" ;;
  esac
}

# One instance: runs until the deadline; one line per run in its results file:
#   STATUS PEAK_RSS_KB SANITIZER(0|1) KEYS SECOND
instance() {
  local n="$1" run=0 results="$work/results.$1"
  : > "$results"
  while ((SECONDS < deadline)); do
    run=$((run + 1))
    local dir="$work/i$n"
    rm -rf "$dir"
    cp -r "$course" "$dir"
    local files=("$dir"/*.CFG "$dir"/*.FRM "$dir"/*.IND "$dir"/*.CMP "$dir"/*.TAB)
    for ((d = RANDOM % 4; d > 0; d--)); do damage "${files[RANDOM % ${#files[@]}]}"; done
    local count=$((20 + RANDOM % 2000))
    # Menu-like keys (digits, Enter, Escape, blanks, answers) that go deep into the course, then
    # any bytes, then menu-like keys again.
    { head -c $((count * 40)) /dev/urandom | tr -dc '1-7\r\033 YNabcd' | head -c $((count / 2))
      head -c $((count / 4)) /dev/urandom
      head -c $((count * 40)) /dev/urandom | tr -dc '1-7\r\033 YN' | head -c $((count / 4))
    } > "$dir/keys"
    rm -f "$dir"/sanitizer.*
    (cd "$dir" && ASAN_OPTIONS="log_path=$dir/sanitizer:detect_leaks=1:abort_on_error=0" \
      UBSAN_OPTIONS="log_path=$dir/sanitizer:print_stacktrace=1:halt_on_error=1" \
      /usr/bin/time -f %M -o "$dir/rss" timeout -s KILL "$run_limit" "$pchost" \
      --frontend=none --clock=virtual --keys=keys --drive=B:. -- COURSE.BAT \
      >/dev/null 2>"$dir/stderr")
    local status=$?
    local rss
    rss=$(tail -1 "$dir/rss" 2>/dev/null)
    [[ "$rss" =~ ^[0-9]+$ ]] || rss=0
    local reported=0
    compgen -G "$dir/sanitizer.*" >/dev/null && reported=1
    echo "$status $rss $reported $count $SECONDS" >> "$results"
    case "$status" in
      132|134|135|136|137|139) reported=1 ;;
    esac
    if ((reported)); then
      cp -r "$dir" "$keep/instance$n-run$run-status$status"
    fi
  done
}

echo "soak: $instances instances for ${seconds}s, host $pchost"
for ((i = 1; i <= instances; i++)); do instance "$i" & done
wait

sort -n -k5 "$work"/results.* > "$keep/results.txt"
awk -v keep="$keep" '
  { runs++; status[$1]++; if ($3) sanitizer++
    if ($1 == 137) hangs++
    if ($1 == 132 || $1 == 134 || $1 == 135 || $1 == 136 || $1 == 139) crashes++
    rss[runs] = $2; if ($2 > peak) peak = $2 }
  END {
    n = runs < 20 ? int(runs / 2) : 10
    for (i = 1; i <= n; i++) { first += rss[i]; last += rss[runs - n + i] }
    printf "runs %d  crashes %d  hangs %d  sanitizer reports %d\n", runs, crashes, hangs, sanitizer
    if (n > 0) printf "peak RSS: first %d runs %.0f KB, last %d runs %.0f KB (growth %+.1f%%), highest %d KB\n", n, first / n, n, last / n, (last - first) * 100 / first, peak
    printf "exit statuses:"; for (s in status) printf " %s:%d", s, status[s]; printf "\n"
    printf "failed runs kept in %s\n", keep
    exit (crashes + hangs + sanitizer) > 0
  }' "$keep/results.txt"
}
